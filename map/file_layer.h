#pragma once
// The one layer between the programs and the file system, as SQLite's OS layer is: every call
// that opens, reads or changes a file goes through TFileIo, so a test can make any of them fail
// (or end the process there) for the save, the history and the exchange alike. Here too are the
// descriptor, the one reader of a regular file, the one write-all loop, the one checksum, a new
// file under a unique name, the folder's lock, the links a map file may be reached through, and
// the user's message for an errno.
//
// Sections: the seam - descriptors and messages - looking at files - checksum - reading -
// writing - folders and links - the lock
//
// The system's side is file_layer_posix.cpp or file_layer_windows.cpp; on Windows the seam keeps
// the POSIX signatures and flags (map/file_system_types.h), with paths in UTF-8.

#include "map/file_system_types.h"
#include "map/result.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace mapedit {

// ---------------------------------------------------------------------------------------------
// The seam

ssize_t SystemWrite(int fd, const void* data, std::size_t size);
int SystemFsync(int fd);
int SystemRename(const char* from, const char* to, unsigned flags);
int SystemUnlink(const char* path);
int SystemOpenAt(int dirFd, const char* path, int flags, mode_t mode);
ssize_t SystemRead(int fd, void* data, std::size_t size);
int SystemLinkAt(int fromDirFd, const char* from, int toDirFd, const char* to);
int SystemUnlinkAt(int dirFd, const char* path);
int SystemClose(int fd);

// The system calls that read and change files, one pointer each, so that tests can make any of
// them fail or end the process at that step. Members left out of an initialiser are the
// system's; the first four come first so that the initialisers written for the save keep their
// meaning.
struct TFileIo {
    ssize_t (*Write)(int fd, const void* data, std::size_t size) = &SystemWrite;
    int (*Fsync)(int fd) = &SystemFsync;
    // rename(2) with the flags of renameat2(2): 0, RENAME_NOREPLACE or RENAME_EXCHANGE.
    int (*Rename)(const char* from, const char* to, unsigned flags) = &SystemRename;
    int (*Unlink)(const char* path) = &SystemUnlink;
    // openat(2); AT_FDCWD for a path.
    int (*OpenAt)(int dirFd, const char* path, int flags, mode_t mode) = &SystemOpenAt;
    ssize_t (*Read)(int fd, void* data, std::size_t size) = &SystemRead;
    // linkat(2) without flags: never replaces a file of that name.
    int (*LinkAt)(int fromDirFd, const char* from, int toDirFd, const char* to) = &SystemLinkAt;
    // unlinkat(2) of a file (not a folder) named relative to a folder's descriptor.
    int (*UnlinkAt)(int dirFd, const char* path) = &SystemUnlinkAt;
    static TFileIo System();
};

// ---------------------------------------------------------------------------------------------
// Descriptors and messages

// A file descriptor that closes itself.
class TFd {
public:
    explicit TFd(int fd = -1) : m_fd(fd) {}
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    TFd(TFd&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    TFd& operator=(TFd&& other) noexcept {
        if (this != &other) {
            Reset(other.m_fd);
            other.m_fd = -1;
        }
        return *this;
    }
    ~TFd() { Close(); }
    int Get() const { return m_fd; }
    // Closes the descriptor held, if any, and holds `fd`.
    void Reset(int fd) {
        Close();
        m_fd = fd;
    }
    // Closes the descriptor now; what close() returned (0 when none was held).
    int Close() {
        const int result = m_fd >= 0 ? SystemClose(m_fd) : 0;
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

// The user's message for a failed file operation with this errno.
std::string FileErrorMessage(int error);

// A folder that does not exist, is no folder, or was removed while it is still someone's
// working folder (its link count is 0).
bool FolderGone(const std::filesystem::path& folder);

// The message for a failure to open a file in `folder`: a missing folder is a bad name, not a
// missing file.
std::string OpenErrorMessage(const std::filesystem::path& folder, int error);

// The message for a map file that is not a regular file: a folder as reading one would give, any
// other kind (FIFO, socket, device) as an invalid argument.
std::string NotRegularMessage(mode_t mode);

// ---------------------------------------------------------------------------------------------
// Looking at files

// A path as the seam takes it: UTF-8 on Windows, the name's bytes as they are on Linux; and back.
std::string PathText(const std::filesystem::path& path);
std::filesystem::path PathOf(std::string_view text);

// stat(2), lstat(2), fstat(2) and fstatat(2) (following the last link or not): 0, or -1 with
// errno.
int Stat(const std::filesystem::path& path, TStat& info);
int Lstat(const std::filesystem::path& path, TStat& info);
int Fstat(int fd, TStat& info);
int FstatAt(int dirFd, const char* path, TStat& info, bool follow);

// The process's user and group as files' owners know them (one fixed user on Windows).
uid_t CurrentUser();
gid_t CurrentGroup();

// The names in the folder open as `folderFd` ("." and ".." too on Linux), which this closes: 0,
// or the errno.
int ListFolder(int folderFd, std::vector<std::string>& names);
// The names in a folder named by a path: 0, or the errno.
int ListFolder(const std::filesystem::path& folder, std::vector<std::string>& names);

// pread(2), pwrite(2), ftruncate(2).
ssize_t ReadAtOffset(int fd, void* data, std::size_t size, std::uint64_t offset);
ssize_t WriteAtOffset(int fd, const void* data, std::size_t size, std::uint64_t offset);
int TruncateFile(int fd, std::uint64_t size);

// mkdir(2) with mode 0700 (Windows: the folder's inherited access): 0, or -1 with errno.
int MakeFolder(const std::filesystem::path& folder);

// Whether the process may write the file (access(2) W_OK; Windows: its read-only attribute).
bool MayWrite(const std::filesystem::path& path);

// ---------------------------------------------------------------------------------------------
// Checksum

// FNV-1a, 64 bits: the checksum of the save's journal and of the history's snapshots, and the
// hash in the names of both. `hash` continues an earlier sum.
constexpr std::uint64_t Fnv1aBasis = 14695981039346656037ull;
std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t hash = Fnv1aBasis);

// ---------------------------------------------------------------------------------------------
// Reading

// How much of a file is read: at most Limit bytes, or with RefuseLarger a file of more is
// refused; with NoFollow a symbolic link at the last step is refused (ELOOP) instead of followed.
struct TReadLimits {
    std::size_t Limit = 0;
    bool NoFollow = false;
    bool RefuseLarger = false;
};

// Why a file was not read: opening it (the look before included), its being no regular file
// (Mode gives its kind), its size beyond the limit, reading it, closing it. Error is the errno.
enum class TReadStep { Open, NotRegular, TooLarge, Read, Close };
struct TReadFault {
    TReadStep Step = TReadStep::Open;
    int Error = 0;
    mode_t Mode = 0;
};

// Reads a regular file named relative to the folder `dirFd` (AT_FDCWD: a path). Anything but a
// regular file (a FIFO, socket, device or folder) is refused after a look, before it is opened,
// so nothing blocks and no device acts; it is opened non-blocking all the same, in case it was
// swapped after the look.
TResult<std::string, TReadFault> ReadRegularFileAt(int dirFd, const char* path,
                                                   const TReadLimits& limits,
                                                   const TFileIo& io = TFileIo::System());

// The map files' reading: the user's message on failure, a missing folder as a bad name, a
// folder or other odd file as the error reading it would give.
TResult<std::string> ReadMapFile(const std::filesystem::path& path,
                                 const std::filesystem::path& folder, std::size_t limit,
                                 const TFileIo& io = TFileIo::System());

// ---------------------------------------------------------------------------------------------
// Writing

// Writes all of `bytes`, again after an interruption or a short write: 0, or the errno (ENOSPC
// when a write wrote nothing).
int WriteAll(int fd, std::string_view bytes, const TFileIo& io);

// A file made under a name no other file has: `prefix`, `digits` random hex digits, `suffix`,
// in the folder `dirFd` (AT_FDCWD: the prefix is a path). It is removed again when this object
// goes, unless Keep() was called; every call goes through the seam.
class TNewFile {
public:
    explicit TNewFile(const TFileIo& io) : m_io(io) {}
    TNewFile(const TNewFile&) = delete;
    TNewFile& operator=(const TNewFile&) = delete;
    ~TNewFile();

    // 0, or the errno of the last attempt.
    int Create(int dirFd, std::string_view prefix, std::size_t digits, std::string_view suffix,
               mode_t mode);
    int Write(std::string_view bytes) { return WriteAll(m_fd.Get(), bytes, m_io); }
    int Sync();
    int Close();
    // Renames the file (rename(2) flags as TFileIo's); it stays this object's under the new
    // name. Only for a file made with AT_FDCWD.
    int Rename(const std::string& target, unsigned flags);
    // Links the file under `name` in the folder `dirFd`, which never replaces a file.
    int LinkAs(int dirFd, const char* name);
    // Removes the file now (it is no longer this object's either way).
    void Remove();
    // The file is no longer this object's to remove.
    void Keep() { m_name.clear(); }

    int Fd() const { return m_fd.Get(); }
    // The name as made (a path with AT_FDCWD), then as renamed.
    const std::string& Name() const { return m_name; }
    std::uint64_t Inode() const { return m_inode; }

private:
    TFileIo m_io;
    TFd m_fd;
    int m_dirFd = -1;
    std::string m_name;
    std::uint64_t m_inode = 0;
};

// ---------------------------------------------------------------------------------------------
// Folders and links

// Opens a folder (O_DIRECTORY, read-only) through the seam; -1 with errno on failure.
int OpenFolderAt(int dirFd, const char* path, bool noFollow, const TFileIo& io);

// Makes the names in a folder durable (renames, new and removed files): fsync of the folder.
void SyncFolder(const std::filesystem::path& folder, bool noFollow, const TFileIo& io);

bool Exists(const std::filesystem::path& path);

// The folder a path names a file in ("." for a bare name).
std::filesystem::path FolderOf(const std::filesystem::path& path);

// How a link is followed: for reading, or for writing the file it leads to.
enum class TFollow { Read, Write };

// Whether a link owned by `linkOwner` may be followed, the kernel's protected-symlinks rule
// applied whatever the system's setting: in a folder that others may write, only a link of this
// user or of the folder's owner; for writing by the superuser, only its own.
bool MayFollow(const std::filesystem::path& link, uid_t linkOwner, TFollow follow);

// readlink(2) (Windows: the target of a symbolic link or junction); `sizeHint` is the link's
// size as lstat gives it. 0, or the errno.
int ReadLink(const std::filesystem::path& link, std::size_t sizeHint, std::string& target);

// Follows the symbolic links from `path` as open() would, under MayFollow's rule, to the file
// reached (which need not exist). Fails with the user's message.
TResult<std::filesystem::path> ResolveTarget(const std::filesystem::path& path, TFollow follow);

// ---------------------------------------------------------------------------------------------
// The lock

// flock() (Windows: LockFileEx()) on `fd`, tried again every `pause` for up to `patience` while
// another holds it.
enum class TLockState { Held, Unsupported, Busy };
TLockState LockWithin(int fd, bool exclusive, std::chrono::milliseconds patience,
                      std::chrono::milliseconds pause);

// The descriptor a folder's lock is taken on, opened through the seam: the folder itself on
// Linux; on Windows, where only files take locks, a file named after the folder's identity in
// the user's local application data. -1 with errno when there is none.
int OpenLockOf(const std::filesystem::path& folder, const TFileIo& io);

// The lock that keeps saves, loads and recoveries of one folder (in this process or another)
// from overlapping. Where the folder cannot be locked at all (a file system without locks) the
// work goes on unlocked; a lock held elsewhere for more than about two seconds fails with
// "I/O error 11" rather than wait on.
class TFolderLock {
public:
    explicit TFolderLock(const TFileIo& io = TFileIo::System()) : m_io(io) {}
    TResult<void> Acquire(const std::filesystem::path& folder, bool exclusive);

private:
    TFileIo m_io;
    TFd m_fd;
    bool m_tried = false;
};

} // namespace mapedit
