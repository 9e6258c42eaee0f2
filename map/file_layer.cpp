/*
 * Reads and writes whole files, creates new files under random names, follows symbolic links under
 * rules and takes a folder's lock. A read goes from ReadMapFile through ReadRegularFileAt, which
 * reports the step that failed, and only then becomes a message. A TNewFile is made by Create, and
 * its later steps act on the descriptor and name stored there; the destructor removes the file
 * under the name it still holds. WriteAll and the TNewFile steps that can fail return 0 or an
 * errno value. Opening, reading and writing go through a TFileIo, while looks at a file's status
 * call the system layer directly.
 */
#include "map/file_layer.h"
#include "map/file_layer_system.h"

#include <algorithm>
#include <cerrno>
#include <random>
#include <thread>
#include <vector>

// What the two systems share; the system calls themselves are file_layer_posix.cpp's or
// file_layer_windows.cpp's.
//
// Sections: descriptors and messages - checksum - reading - writing - folders and links - the
// lock

namespace mapedit {

namespace fs = std::filesystem;

TFileIo TFileIo::System() {
    return {};
}

// ---------------------------------------------------------------------------------------------
// Descriptors and messages

std::string FileErrorMessage(int error) {
    switch (error) {
    case ENOENT:
        return "File not found";
    case ENOTDIR:
        return "Invalid filename";
    case EMFILE:
    case ENFILE:
        return "Too many open files";
    case EACCES:
    case EPERM:
    case EROFS:
        return "File access denied";
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return "Disk full";
    default:
        return "I/O error " + std::to_string(error);
    }
}

// A folder that was removed while still in use, for instance as the current folder, can still be
// looked up but has no links left, hence the st_nlink test.
bool FolderGone(const fs::path& folder) {
    TStat info{};
    return Stat(folder, info) != 0 || !S_ISDIR(info.st_mode) || info.st_nlink == 0;
}

std::string OpenErrorMessage(const fs::path& folder, int error) {
    // ENOENT alone does not tell a missing file from a missing folder, so the folder is looked at
    // to choose the message.
    if (error == ENOENT && FolderGone(folder)) {
        return "Invalid filename";
    }
    return FileErrorMessage(error);
}

std::string NotRegularMessage(mode_t mode) {
    // Neither number has a text of its own in FileErrorMessage, so on Linux a folder gives "I/O
    // error 21".
    return FileErrorMessage(S_ISDIR(mode) ? EISDIR : EINVAL);
}

// ---------------------------------------------------------------------------------------------
// Checksum

std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t hash) {
    // The cast keeps a byte above 127 from being sign-extended over the upper bits. Passing the
    // result in as the next hash continues the sum, so two pieces in turn give the same value as
    // both joined.
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// ---------------------------------------------------------------------------------------------
// Reading

TResult<std::string, TReadFault> ReadRegularFileAt(int dirFd, const char* path,
                                                   const TReadLimits& limits, const TFileIo& io) {
    const auto fault = [](TReadStep step, int error, mode_t mode = 0) {
        return FailureOf(TReadFault{step, error, mode});
    };
    // Look before opening: opening a FIFO waits for a writer, and opening a device may act.
    TStat info{};
    if (FstatAt(dirFd, path, info, !limits.NoFollow) != 0) {
        return fault(TReadStep::Open, errno);
    }
    // The look did not follow the link, so it is refused here with ELOOP, the usual error of an
    // open with O_NOFOLLOW.
    if (limits.NoFollow && S_ISLNK(info.st_mode)) {
        return fault(TReadStep::Open, ELOOP);
    }
    if (!S_ISREG(info.st_mode)) {
        return fault(TReadStep::NotRegular, 0, info.st_mode);
    }
    // The path may have changed since the look. O_NONBLOCK keeps the open from waiting should it
    // be a FIFO by now, and O_NOCTTY keeps a terminal from becoming the process's own.
    TFd fd(io.OpenAt(
        dirFd, path,
        O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (limits.NoFollow ? O_NOFOLLOW : 0), 0));
    if (fd.Get() < 0) {
        return fault(TReadStep::Open, errno);
    }
    if (Fstat(fd.Get(), info) != 0) {
        return fault(TReadStep::Read, errno);
    }
    // Asked again of the open descriptor, which can no longer be swapped for something else as the
    // path could.
    if (!S_ISREG(info.st_mode)) {
        return fault(TReadStep::NotRegular, 0, info.st_mode);
    }
    if (limits.RefuseLarger && static_cast<std::uint64_t>(info.st_size) > limits.Limit) {
        return fault(TReadStep::TooLarge, 0);
    }
    // One byte past the limit tells a file that grew beyond it since the look.
    const std::size_t most = limits.RefuseLarger ? limits.Limit + 1 : limits.Limit;
    std::string bytes;
    char chunk[65536];
    // With RefuseLarger and a limit of 100, up to 101 bytes are read and the 101st means failure.
    // Without it, reading stops at 100 and the rest of the file is ignored.
    while (bytes.size() < most) {
        const ssize_t got = io.Read(fd.Get(), chunk, std::min(sizeof chunk, most - bytes.size()));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return fault(TReadStep::Read, errno);
        }
        if (got == 0) {
            break;
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    if (limits.RefuseLarger && bytes.size() > limits.Limit) {
        return fault(TReadStep::TooLarge, 0);
    }
    // Closed by hand because the destructor of TFd would drop the error.
    if (fd.Close() != 0) {
        return fault(TReadStep::Close, errno);
    }
    return bytes;
}

TResult<std::string> ReadMapFile(const fs::path& path, const fs::path& folder, std::size_t limit,
                                 const TFileIo& io) {
    TResult<std::string, TReadFault> read =
        ReadRegularFileAt(AT_FDCWD, PathText(path).c_str(), {limit}, io);
    if (read) {
        return std::move(read).Value();
    }
    const TReadFault& fault = read.Error();
    switch (fault.Step) {
    case TReadStep::Open:
        return Failure(OpenErrorMessage(folder, fault.Error));
    case TReadStep::NotRegular:
        return Failure(NotRegularMessage(fault.Mode));
    case TReadStep::TooLarge:
    case TReadStep::Read:
    case TReadStep::Close:
        break;
    }
    return Failure(FileErrorMessage(fault.Error));
}

// ---------------------------------------------------------------------------------------------
// Writing

int WriteAll(int fd, std::string_view bytes, const TFileIo& io) {
    // A write may take only part of the bytes: if 4 of 10 are accepted, the next call starts at
    // byte 4.
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = io.Write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote < 0) {
            return errno;
        }
        // No progress and no errno: going on could loop forever, so it counts as a full disk.
        if (wrote == 0) {
            return ENOSPC;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return 0;
}

// The descriptor is closed first because some systems refuse to remove an open file. Errors are
// dropped here, so a caller who needs them calls Close itself beforehand.
TNewFile::~TNewFile() {
    m_fd.Close();
    if (!m_name.empty()) {
        Remove();
    }
}

int TNewFile::Create(int dirFd, std::string_view prefix, std::size_t digits,
                     std::string_view suffix, mode_t mode) {
    static constexpr char Hex[] = "0123456789abcdef";
    // One generator per thread, so threads need no lock to share it.
    thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0;; ++attempt) {
        std::string name(prefix);
        std::uint64_t bits = random();
        // Each digit uses 4 of the 64 random bits, so digits past the sixteenth are all 0 and add
        // nothing.
        for (std::size_t i = 0; i < digits; ++i) {
            name += Hex[bits & 15];
            bits >>= 4;
        }
        name += suffix;
        // O_EXCL makes the open fail if the name exists, even as a link, so a file already there
        // is never overwritten.
        const int fd = m_io.OpenAt(dirFd, name.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            // Only a name already taken is worth another try. After 101 tries EEXIST is returned.
            if (errno != EEXIST || attempt >= 100) {
                return errno;
            }
            continue;
        }
        m_fd.Reset(fd);
        m_dirFd = dirFd;
        // Stored before Fstat, so that the destructor still removes the file if that call fails.
        m_name = std::move(name);
        TStat info{};
        if (Fstat(fd, info) != 0) {
            return errno;
        }
        m_inode = info.st_ino;
        return 0;
    }
}

int TNewFile::Sync() {
    return m_io.Fsync(m_fd.Get()) != 0 ? errno : 0;
}

int TNewFile::Close() {
    return m_fd.Close() != 0 ? errno : 0;
}

// The old name is passed without m_dirFd, so this suits files created relative to AT_FDCWD or by
// an absolute path. On success the object holds the new name, and a later Remove acts on that.
int TNewFile::Rename(const std::string& target, unsigned flags) {
    if (m_io.Rename(m_name.c_str(), target.c_str(), flags) != 0) {
        return errno;
    }
    m_name = target;
    return 0;
}

// The file gains a second name while m_name stays the first, so Remove takes away only the first.
int TNewFile::LinkAs(int dirFd, const char* name) {
    return m_io.LinkAt(m_dirFd, m_name.c_str(), dirFd, name) != 0 ? errno : 0;
}

void TNewFile::Remove() {
    if (m_dirFd == AT_FDCWD) {
        m_io.Unlink(m_name.c_str());
    } else {
        m_io.UnlinkAt(m_dirFd, m_name.c_str());
    }
    // Cleared even if the removal failed, so the destructor does not try again.
    m_name.clear();
}

// ---------------------------------------------------------------------------------------------
// Folders and links

int OpenFolderAt(int dirFd, const char* path, bool noFollow, const TFileIo& io) {
    // Returns the raw descriptor, which the caller must close, or a negative value with errno set.
    return io.OpenAt(dirFd, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0),
                     0);
}

// Makes new or renamed entries in the folder last through a crash where the system supports it.
// Failures are ignored, so callers cannot learn of them.
void SyncFolder(const fs::path& folder, bool noFollow, const TFileIo& io) {
    const TFd directory(OpenFolderAt(AT_FDCWD, PathText(folder).c_str(), noFollow, io));
    if (directory.Get() >= 0) {
        io.Fsync(directory.Get());
    }
}

// Does not follow links, so a link whose target is missing still exists. Any failure of the look,
// also one for lack of rights, counts as absent.
bool Exists(const fs::path& path) {
    TStat info{};
    return Lstat(path, info) == 0;
}

fs::path FolderOf(const fs::path& path) {
    const fs::path parent = path.parent_path();
    // A bare name such as "a.txt" has an empty parent, which the system would not accept as a
    // folder.
    return parent.empty() ? fs::path(".") : parent;
}

// And the superuser writes only through its own links, since the write bits and access() that
// guard a target say nothing to it.
bool MayFollow(const fs::path& link, uid_t linkOwner, TFollow follow) {
    const uid_t user = CurrentUser();
    if (linkOwner == user) {
        return true;
    }
    // The user's own links have been accepted above, so this refuses the superuser only the links
    // of others.
    if (follow == TFollow::Write && user == 0) {
        return false;
    }
    TStat folder{};
    if (Stat(FolderOf(link), folder) != 0) {
        return false;
    }
    // If neither group nor others can write to the folder, any link in it is accepted. In a shared
    // one such as /tmp, another user's link is refused unless that user owns the folder.
    return (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0 || linkOwner == folder.st_uid;
}

// The path itself, or the end of its chain of links, which need not exist. A link MayFollow
// refuses is "File access denied".
TResult<fs::path> ResolveTarget(const fs::path& path, TFollow follow) {
    fs::path current = path;
    for (int hops = 0;; ++hops) {
        TStat info{};
        if (Lstat(current, info) != 0) {
            // Nothing there is a valid end: a new file can be created at this path.
            if (errno == ENOENT) {
                return current;
            }
            return Failure(OpenErrorMessage(FolderOf(current), errno));
        }
        if (!S_ISLNK(info.st_mode)) {
            return current;
        }
        // The 41st link in a row is refused, which also ends a chain that leads back to itself.
        if (hops >= 40) {
            return Failure(FileErrorMessage(ELOOP));
        }
        if (!MayFollow(current, info.st_uid, follow)) {
            return Failure(FileErrorMessage(EACCES));
        }
        std::string text;
        if (const int error = ReadLink(current, static_cast<std::size_t>(info.st_size), text);
            error != 0) {
            return Failure(FileErrorMessage(error));
        }
        const fs::path link = PathOf(text);
        // A relative link counts from the folder that holds it: /a/b pointing to ../c becomes
        // /a/../c, which the next look resolves.
        current = link.is_absolute() ? link : FolderOf(current) / link;
    }
}

// ---------------------------------------------------------------------------------------------
// The lock

TLockState LockWithin(int fd, bool exclusive, std::chrono::milliseconds patience,
                      std::chrono::milliseconds pause) {
    // A steady clock, so that setting the system time neither cuts the wait short nor stretches
    // it.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        const TLockState state = TryLock(fd, exclusive);
        // The lock is tried before the deadline is tested, so even a patience of zero gives one
        // try. Only Busy is worth waiting for.
        if (state != TLockState::Busy || std::chrono::steady_clock::now() >= deadline) {
            return state;
        }
        std::this_thread::sleep_for(pause);
    }
}

TResult<void> TFolderLock::Acquire(const fs::path& folder, bool exclusive) {
    // The lock is opened once: later calls reuse the descriptor, and an open that failed is not
    // repeated.
    if (!m_tried) {
        m_tried = true;
        m_fd.Reset(OpenLockOf(folder, m_io));
    }
    // A folder that cannot be opened cannot be locked, and one on a file system without locks
    // neither: the work goes on unlocked.
    if (m_fd.Get() >= 0 && LockWithin(m_fd.Get(), exclusive, std::chrono::seconds(2),
                                      std::chrono::milliseconds(5)) == TLockState::Busy) {
        // Reached only when another holder kept the lock for the full 2 seconds, tried about every
        // 5 milliseconds.
        return Failure(FileErrorMessage(EWOULDBLOCK));
    }
    return {};
}

} // namespace mapedit
