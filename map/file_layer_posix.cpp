/*
 * Carries out the file layer's operations as thin calls to the kernel, keeping no state between
 * them. The wrappers that return -1 leave errno as the kernel set it, so a caller must read it
 * before making another call. ListFolder and ReadLink instead return the errno itself, with 0 for
 * success. Short reads and writes and interrupted calls are passed up as they are; only TryLock
 * repeats a call.
 */
#include "map/file_layer.h"
#include "map/file_layer_system.h"

#include <cerrno>
#include <dirent.h>
#include <sys/file.h>

// The file layer's system calls on Linux (and other POSIX systems).
//
// Sections: the seam - looking at files - folders and links - the lock

namespace mapedit {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// The seam

ssize_t SystemWrite(int fd, const void* data, std::size_t size) {
    return ::write(fd, data, size);
}

int SystemFsync(int fd) {
    return ::fsync(fd);
}

int SystemRename(const char* from, const char* to, unsigned flags) {
    // Plain rename() serves the ordinary case, so a kernel or file system without renameat2()
    // fails only the calls that ask for RENAME_NOREPLACE or RENAME_EXCHANGE.
    return flags == 0 ? ::rename(from, to) : ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
}

int SystemUnlink(const char* path) {
    return ::unlink(path);
}

int SystemOpenAt(int dirFd, const char* path, int flags, mode_t mode) {
    return ::openat(dirFd, path, flags, mode);
}

ssize_t SystemRead(int fd, void* data, std::size_t size) {
    return ::read(fd, data, size);
}

int SystemLinkAt(int fromDirFd, const char* from, int toDirFd, const char* to) {
    return ::linkat(fromDirFd, from, toDirFd, to, 0);
}

int SystemUnlinkAt(int dirFd, const char* path) {
    // Without AT_REMOVEDIR a folder of that name is refused, not removed.
    return ::unlinkat(dirFd, path, 0);
}

int SystemClose(int fd) {
    return ::close(fd);
}

// ---------------------------------------------------------------------------------------------
// Looking at files

std::string PathText(const fs::path& path) {
    return path.native();
}

fs::path PathOf(std::string_view text) {
    return fs::path(text);
}

int Stat(const fs::path& path, TStat& info) {
    return ::stat(path.c_str(), &info);
}

int Lstat(const fs::path& path, TStat& info) {
    return ::lstat(path.c_str(), &info);
}

int Fstat(int fd, TStat& info) {
    return ::fstat(fd, &info);
}

int FstatAt(int dirFd, const char* path, TStat& info, bool follow) {
    return ::fstatat(dirFd, path, &info, follow ? 0 : AT_SYMLINK_NOFOLLOW);
}

uid_t CurrentUser() {
    return ::geteuid();
}

gid_t CurrentGroup() {
    return ::getegid();
}

int ListFolder(int folderFd, std::vector<std::string>& names) {
    // A negative descriptor skips fdopendir(), so the errno returned below is still the one left
    // by the caller's failed open. On success the stream owns the descriptor, and closedir()
    // closes both.
    DIR* directory = folderFd >= 0 ? ::fdopendir(folderFd) : nullptr;
    if (!directory) {
        // Saved first, because close() may overwrite errno.
        const int error = errno;
        if (folderFd >= 0) {
            ::close(folderFd);
        }
        return error;
    }
    while (const dirent* entry = ::readdir(directory)) {
        names.emplace_back(entry->d_name);
    }
    ::closedir(directory);
    return 0;
}

int ListFolder(const fs::path& folder, std::vector<std::string>& names) {
    DIR* directory = ::opendir(folder.c_str());
    if (!directory) {
        return errno;
    }
    while (const dirent* entry = ::readdir(directory)) {
        names.emplace_back(entry->d_name);
    }
    ::closedir(directory);
    return 0;
}

ssize_t ReadAtOffset(int fd, void* data, std::size_t size, std::uint64_t offset) {
    return ::pread(fd, data, size, static_cast<off_t>(offset));
}

ssize_t WriteAtOffset(int fd, const void* data, std::size_t size, std::uint64_t offset) {
    return ::pwrite(fd, data, size, static_cast<off_t>(offset));
}

int TruncateFile(int fd, std::uint64_t size) {
    return ::ftruncate(fd, static_cast<off_t>(size));
}

int MakeFolder(const fs::path& folder) {
    return ::mkdir(folder.c_str(), 0700);
}

bool MayWrite(const fs::path& path) {
    return ::access(path.c_str(), W_OK) == 0;
}

// ---------------------------------------------------------------------------------------------
// Folders and links

int ReadLink(const fs::path& link, std::size_t sizeHint, std::string& target) {
    // Two bytes beyond the hint leave room to notice a target that has grown since lstat: a hint
    // of 10 gives 12 bytes. A hint of 0, as links under /proc report, gives 257.
    std::vector<char> text((sizeHint > 0 ? sizeHint : 255) + 2);
    const ssize_t length = ::readlink(link.c_str(), text.data(), text.size());
    if (length < 0) {
        return errno;
    }
    // readlink() cuts a long target without an error, so a full buffer may hold only part of it.
    // With 12 bytes, a length of 11 is accepted and 12 is refused.
    if (static_cast<std::size_t>(length) >= text.size()) {
        return ENAMETOOLONG;
    }
    // readlink() writes no terminating null, so the length must be given.
    target.assign(text.data(), static_cast<std::size_t>(length));
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The lock

TLockState TryLock(int fd, bool exclusive) {
    // LOCK_NB makes a held lock fail at once, which leaves any waiting to the caller. A signal's
    // EINTR says nothing about the lock, so only that is tried again.
    while (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        if (errno != EINTR) {
            return errno == EWOULDBLOCK ? TLockState::Busy : TLockState::Unsupported;
        }
    }
    return TLockState::Held;
}

int OpenLockOf(const fs::path& folder, const TFileIo& io) {
    // Links are followed, so a path through a link locks the same folder as its direct path. A
    // read-only descriptor is enough for flock(), even for an exclusive lock.
    return OpenFolderAt(AT_FDCWD, folder.c_str(), false, io);
}

} // namespace mapedit
