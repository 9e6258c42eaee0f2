#pragma once
#include "map/map_files.h"

#include <filesystem>

namespace mapedit::maptool {

// Reads the pair in `dir` with the editor's own reader; on failure Message names the folder.
TMapLoadResult ReadPair(const std::filesystem::path& dir);

// Replaces the pair in `dir` with the editor's own all-or-nothing save. Every command that
// writes the pair goes through here, so whatever must happen before a pair is replaced (a copy
// of the old one kept in the history) happens in this one place. On failure Message names the
// folder and the pair is as it was.
TMapFileResult WritePair(const std::filesystem::path& dir, const TMapData& map);

} // namespace mapedit::maptool
