#pragma once
// The parts of saving that loading shares: descriptors, the folder's lock, reading a regular
// file without blocking, and finishing or undoing an interrupted save. Internal to map/.

#include "map/file_descriptor.h"
#include "map/map_files.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace mapedit::detail {

// A folder that does not exist, is no folder, or was removed while it is still someone's
// working folder (its link count is 0).
bool FolderGone(const std::filesystem::path& folder);

// The message for a failure to open a file in `folder`: a missing folder is a bad name, not a
// missing file.
std::string OpenErrorMessage(const std::filesystem::path& folder, int error);

// Reads a whole regular file, or at most `limit` bytes of it. Anything but a regular file (a
// FIFO, socket, device or folder) is refused at once and never blocks.
bool ReadRegularFile(const std::filesystem::path& path, const std::filesystem::path& folder,
                     std::size_t limit, std::string& contents, std::string& message);

// The lock that keeps saves, loads and recoveries of one folder (in this process or another)
// from overlapping. Where the folder cannot be locked at all (a file system without locks) the
// work goes on unlocked; a lock held elsewhere for more than about two seconds fails with
// "I/O error 11" rather than wait on.
class TFolderLock {
public:
    bool Acquire(const std::filesystem::path& folder, bool exclusive, std::string& message);

private:
    TFd m_fd;
    bool m_tried = false;
};

// How a link is followed: for reading, or for writing the file it leads to.
enum class TFollow { Read, Write };

// Whether a link owned by `linkOwner` may be followed: in a folder that others may write, only
// a link of this user or of the folder's owner; for writing by the superuser, only its own.
bool MayFollow(const std::filesystem::path& link, uid_t linkOwner, TFollow follow);

// Follows the symbolic links from `path` as open() would, under MayFollow's rule, to the file
// reached (which need not exist). Fails with the user's message.
bool ResolveTarget(const std::filesystem::path& path, TFollow follow, std::filesystem::path& target,
                   std::string& message);

// Whether `folder` holds a save journal (or something in its place).
bool JournalPresent(const std::filesystem::path& folder);

// With the folder locked exclusively: finishes or undoes a save interrupted in `folder`.
// True when the pair is whole afterwards (also when there was nothing to do).
bool RecoverInterruptedSave(const std::filesystem::path& folder, const TFileIo& io,
                            std::string& message);

} // namespace mapedit::detail
