#pragma once
// A file-layer seam for failure-at-every-step tests: every call is counted, and the call numbered
// FailAt (from 0) fails with an error of its kind instead of being made. Calls may come from a
// background thread (the history's flush), hence the atomics.

#include "map/file_layer.h"

#include <atomic>
#include <cerrno>
#include <string_view>

namespace mapedit::testing {

struct TFailingSeam {
    static inline std::atomic<int> Calls{0};
    static inline std::atomic<int> FailAt{-1};
    // The kind of the call that failed ("" when none did).
    static inline std::atomic<const char*> Failed{""};

    static void Reset(int failAt) {
        Calls = 0;
        FailAt = failAt;
        Failed = "";
    }
    static bool Fails(const char* kind, int error) {
        if (Calls++ != FailAt) {
            return false;
        }
        Failed = kind;
        errno = error;
        return true;
    }
    static bool FailedCall(std::string_view kind) { return std::string_view(Failed) == kind; }

    static TFileIo Io() {
        TFileIo io;
        io.Write = [](int fd, const void* data, std::size_t size) -> ssize_t {
            return Fails("write", ENOSPC) ? -1 : SystemWrite(fd, data, size);
        };
        io.Fsync = [](int fd) { return Fails("fsync", EIO) ? -1 : SystemFsync(fd); };
        io.Rename = [](const char* from, const char* to, unsigned flags) {
            return Fails("rename", EIO) ? -1 : SystemRename(from, to, flags);
        };
        io.Unlink = [](const char* path) { return Fails("unlink", EIO) ? -1 : SystemUnlink(path); };
        io.OpenAt = [](int dirFd, const char* path, int flags, mode_t mode) {
            return Fails("open", EACCES) ? -1 : SystemOpenAt(dirFd, path, flags, mode);
        };
        io.Read = [](int fd, void* data, std::size_t size) -> ssize_t {
            return Fails("read", EIO) ? -1 : SystemRead(fd, data, size);
        };
        io.LinkAt = [](int fromDirFd, const char* from, int toDirFd, const char* to) {
            return Fails("link", EIO) ? -1 : SystemLinkAt(fromDirFd, from, toDirFd, to);
        };
        io.UnlinkAt = [](int dirFd, const char* path) {
            return Fails("unlink", EIO) ? -1 : SystemUnlinkAt(dirFd, path);
        };
        return io;
    }
};

} // namespace mapedit::testing
