#pragma once
// The part of saving that loading shares: finishing or undoing an interrupted save. Internal to
// map/; the file primitives it stands on are in map/file_layer.h.

#include "map/map_files.h"

#include <filesystem>
#include <string>

namespace mapedit::detail {

// Whether `folder` holds a save journal (or something in its place).
bool JournalPresent(const std::filesystem::path& folder);

// With the folder locked exclusively: finishes or undoes a save interrupted in `folder`.
// Succeeds when the pair is whole afterwards (also when there was nothing to do).
TResult<void> RecoverInterruptedSave(const std::filesystem::path& folder, const TFileIo& io);

} // namespace mapedit::detail
