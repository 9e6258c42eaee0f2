#pragma once
#include "map/map_files.h"

#include <filesystem>

namespace mapedit::maptool {

// Reads the pair in `dir` with the editor's own reader; a failure names the folder.
TResult<TMapData> ReadPair(const std::filesystem::path& dir);

// Replaces the pair in `dir` with the editor's own all-or-nothing save, after keeping the pair
// it replaces in the history ("overwritten") when that differs. Every command that writes the
// pair goes through here. A history that cannot be written is one line on standard error and
// the write goes ahead. A failure names the folder, and the pair is as it was.
TResult<void> WritePair(const std::filesystem::path& dir, const TMapData& map);

} // namespace mapedit::maptool
