#pragma once
// The POSIX names the file layer speaks in, given a meaning on Windows too: the seam (TFileIo)
// keeps one set of signatures and flags on both systems, and file_layer_windows.cpp reads them
// in Windows' terms. On Linux this is the system's own headers.

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#ifdef _WIN32

// Windows has no users by number. The layer gives every file one owner, the process's user
// (CurrentUser()), so the owner checks the Linux build makes (the history folder's owner, a
// journal's owner, whose links may be followed) pass on Windows: they are skipped there, and the
// folders' access control lists are left to Windows.
using uid_t = unsigned;
using gid_t = unsigned;

// Folder descriptors: a path, or a descriptor of a folder opened with O_DIRECTORY.
#define AT_FDCWD (-100)

// Open flags that MSVCRT lacks, in bits it does not use. O_CLOEXEC is its "not inherited".
#ifndef O_NOFOLLOW
#define O_NOFOLLOW 0x100000
#endif
#ifndef O_DIRECTORY
#define O_DIRECTORY 0x200000
#endif
#ifndef O_NONBLOCK
#define O_NONBLOCK 0x400000
#endif
#ifndef O_NOCTTY
#define O_NOCTTY 0x800000
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC _O_NOINHERIT
#endif

// renameat2(2)'s flags. Windows cannot exchange two names in one step: RENAME_EXCHANGE fails
// with EINVAL, and the save takes its way for file systems that cannot either.
#define RENAME_NOREPLACE (1u << 0)
#define RENAME_EXCHANGE (1u << 1)

// A reparse point that is a link (a symbolic link or a junction) is a link here.
#ifndef S_IFLNK
#define S_IFLNK 0120000
#endif
#ifndef S_ISLNK
#define S_ISLNK(mode) (((mode)&S_IFMT) == S_IFLNK)
#endif
#ifndef S_IWGRP
#define S_IWGRP 0020
#endif
#ifndef S_IWOTH
#define S_IWOTH 0002
#endif

namespace mapedit {

// What the layer tells of a file on Windows, in stat's names. The device is the volume's serial
// number and the inode Windows' 64-bit file index (the CRT's st_ino is always 0). The mode is
// S_IFREG, S_IFDIR or S_IFLNK with 0600 (0400 for a read-only file) or 0700 for a folder.
struct TStat {
    std::uint64_t st_dev = 0;
    std::uint64_t st_ino = 0;
    mode_t st_mode = 0;
    std::uint32_t st_nlink = 0;
    uid_t st_uid = 0;
    gid_t st_gid = 0;
    std::int64_t st_size = 0;
    std::time_t st_mtime = 0;
};

} // namespace mapedit

#else

namespace mapedit {

using TStat = struct stat;

} // namespace mapedit

#endif
