#include "map/file_layer.h"
#include "map/file_layer_system.h"

#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <io.h>
#include <thread>

// The file layer's system calls on Windows, in the seam's POSIX terms (file_system_types.h):
// paths in UTF-8 become wide paths, descriptors are the C runtime's over Windows handles (binary,
// never text mode), and Windows' error codes become the errno values whose messages the Linux
// build gives.
//
// What differs from Linux:
//   - Windows cannot exchange two names: RENAME_EXCHANGE fails with EINVAL and the save takes the
//     way it takes on Linux file systems without it (the old "Map0.inf" is kept in memory to put
//     back; the journal is the same).
//   - A file held open elsewhere without sharing (ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION)
//     is tried again ten times 50 ms apart before the failure is reported ("File access denied").
//   - A folder is named by a handle opened with backup semantics; its "descriptor" names the
//     folder for the calls relative to it. Folders need no flush: Windows journals names itself.
//   - Locks are LockFileEx() byte-range locks, on a file: the folder's lock is taken on a file
//     named after the folder in the user's local application data (OpenLockOf).
//   - Reparse points that are symbolic links or junctions are links; others (deduplicated or
//     cloud files) are the files they stand for.
//
// Sections: conversions and errors - the seam - looking at files - folders and links - the lock

namespace mapedit {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Conversions and errors

namespace {

std::wstring Wide(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const int length = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), size);
    return wide;
}

std::string Narrow(std::wstring_view wide) {
    if (wide.empty()) {
        return {};
    }
    const int length = static_cast<int>(std::min<std::size_t>(wide.size(), INT_MAX));
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, text.data(), size, nullptr, nullptr);
    return text;
}

// The errno whose message (FileErrorMessage) says what Windows' error code says.
int ErrnoOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_INVALID_DRIVE:
        return ENOTDIR; // "Invalid filename"
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
        return ENAMETOOLONG;
    case ERROR_CANT_RESOLVE_FILENAME:
        return ELOOP;
    case ERROR_NOT_SUPPORTED:
        return EOPNOTSUPP;
    case ERROR_INVALID_FUNCTION:
        return ENOSYS;
    case ERROR_INVALID_PARAMETER:
    case ERROR_NOT_A_REPARSE_POINT:
        return EINVAL;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    default:
        return EIO;
    }
}

// The errno for a path that was not found: ENOTDIR where a file stands in a folder's place, as
// Linux says, else ENOENT.
int NotFoundErrno(const fs::path& path) {
    for (fs::path above = path.parent_path(); !above.empty() && above != above.parent_path();
         above = above.parent_path()) {
        const DWORD kind = ::GetFileAttributesW(above.c_str());
        if (kind != INVALID_FILE_ATTRIBUTES) {
            return (kind & FILE_ATTRIBUTE_DIRECTORY) != 0 ? ENOENT : ENOTDIR;
        }
    }
    return ENOENT;
}

// -1 with errno for Windows' last error.
int Failed() {
    errno = ErrnoOf(::GetLastError());
    return -1;
}

int Failed(int error) {
    errno = error;
    return -1;
}

// Calls `attempt` (true when it succeeded) again while the file is held open elsewhere, ten
// times 50 ms apart: an editor of the same file, a virus scanner or an indexer lets go soon.
template <typename TAttempt> bool Patiently(TAttempt attempt) {
    for (int tries = 0;; ++tries) {
        if (attempt()) {
            return true;
        }
        const DWORD error = ::GetLastError();
        if ((error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION) || tries >= 10) {
            ::SetLastError(error);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// The C runtime keeps a descriptor's handle as an integer.
HANDLE HandleOf(int fd) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); // NOLINT(performance-no-int-to-ptr)
}

// The path of an open file or folder, empty when Windows cannot tell.
std::wstring PathOfHandle(HANDLE handle) {
    const DWORD size = ::GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED);
    if (size == 0) {
        return {};
    }
    std::wstring path(size, L'\0');
    const DWORD length =
        ::GetFinalPathNameByHandleW(handle, path.data(), size, FILE_NAME_NORMALIZED);
    if (length == 0 || length >= size) {
        return {};
    }
    path.resize(length);
    return path;
}

// `path` as named relative to the folder `dirFd` (AT_FDCWD: as it is); false with errno.
bool PathAt(int dirFd, const char* path, std::wstring& result) {
    const std::wstring name = Wide(path);
    if (dirFd == AT_FDCWD || fs::path(name).is_absolute()) {
        result = name;
        return true;
    }
    const std::wstring folder = PathOfHandle(HandleOf(dirFd));
    if (folder.empty()) {
        errno = EBADF;
        return false;
    }
    result = name == L"." ? folder : folder + L"\\" + name;
    return true;
}

bool IsLinkTag(DWORD tag) {
    return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT;
}

// Whether the open file is a reparse point that is a link.
bool IsLink(HANDLE handle, DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return false;
    }
    FILE_ATTRIBUTE_TAG_INFO tag{};
    return ::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
           IsLinkTag(tag.ReparseTag);
}

int StatOf(HANDLE handle, TStat& info) {
    BY_HANDLE_FILE_INFORMATION file{};
    if (!::GetFileInformationByHandle(handle, &file)) {
        return Failed();
    }
    info = TStat{};
    info.st_dev = file.dwVolumeSerialNumber;
    info.st_ino = (std::uint64_t{file.nFileIndexHigh} << 32) | file.nFileIndexLow;
    info.st_nlink = file.nNumberOfLinks;
    info.st_uid = CurrentUser();
    info.st_gid = CurrentGroup();
    info.st_size =
        static_cast<std::int64_t>((std::uint64_t{file.nFileSizeHigh} << 32) | file.nFileSizeLow);
    // 100 ns steps since 1601.
    const std::uint64_t written = (std::uint64_t{file.ftLastWriteTime.dwHighDateTime} << 32) |
                                  file.ftLastWriteTime.dwLowDateTime;
    info.st_mtime = static_cast<std::time_t>(written / 10000000u) - 11644473600;
    if (IsLink(handle, file.dwFileAttributes)) {
        info.st_mode = S_IFLNK | 0777;
    } else if ((file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        info.st_mode = S_IFDIR | 0700;
    } else {
        info.st_mode = S_IFREG | ((file.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0400 : 0600);
    }
    return 0;
}

int LookAt(const std::wstring& path, TStat& info, bool follow) {
    // Reading attributes only is never refused for sharing.
    const HANDLE handle = ::CreateFileW(
        path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return Failed(error == ERROR_PATH_NOT_FOUND ? NotFoundErrno(path) : ErrnoOf(error));
    }
    const int result = StatOf(handle, info);
    ::CloseHandle(handle);
    return result;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The seam

ssize_t SystemWrite(int fd, const void* data, std::size_t size) {
    return ::_write(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
}

int SystemFsync(int fd) {
    const HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) {
        return Failed(EBADF);
    }
    if (::FlushFileBuffers(handle)) {
        return 0;
    }
    // A folder has nothing to flush: Windows makes its names durable in its own journal.
    BY_HANDLE_FILE_INFORMATION file{};
    const DWORD error = ::GetLastError();
    if (::GetFileInformationByHandle(handle, &file) &&
        (file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return 0;
    }
    return Failed(ErrnoOf(error));
}

int SystemRename(const char* from, const char* to, unsigned flags) {
    if ((flags & RENAME_EXCHANGE) != 0) {
        return Failed(EINVAL);
    }
    const std::wstring source = Wide(from);
    const std::wstring target = Wide(to);
    const DWORD how =
        MOVEFILE_WRITE_THROUGH | ((flags & RENAME_NOREPLACE) != 0 ? 0 : MOVEFILE_REPLACE_EXISTING);
    if (!Patiently([&] { return ::MoveFileExW(source.c_str(), target.c_str(), how) != 0; })) {
        const DWORD error = ::GetLastError();
        // A folder in the target's place is refused as rename(2) refuses it.
        const DWORD attributes = ::GetFileAttributesW(target.c_str());
        if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return Failed(EISDIR);
        }
        return Failed(ErrnoOf(error));
    }
    return 0;
}

int SystemUnlink(const char* path) {
    const std::wstring name = Wide(path);
    if (!Patiently([&] { return ::DeleteFileW(name.c_str()) != 0; })) {
        return Failed();
    }
    return 0;
}

int SystemOpenAt(int dirFd, const char* path, int flags, mode_t mode) {
    std::wstring name;
    if (!PathAt(dirFd, path, name)) {
        return -1;
    }
    const bool folder = (flags & O_DIRECTORY) != 0;
    DWORD access = 0;
    switch (flags & (O_RDONLY | O_WRONLY | O_RDWR)) {
    case O_WRONLY:
        access = GENERIC_WRITE;
        break;
    case O_RDWR:
        access = GENERIC_READ | GENERIC_WRITE;
        break;
    default:
        access = GENERIC_READ;
        break;
    }
    if (folder) {
        access = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
    }
    DWORD creation = OPEN_EXISTING;
    if ((flags & O_CREAT) != 0) {
        creation = (flags & O_EXCL) != 0    ? CREATE_NEW
                   : (flags & O_TRUNC) != 0 ? CREATE_ALWAYS
                                            : OPEN_ALWAYS;
    } else if ((flags & O_TRUNC) != 0) {
        creation = TRUNCATE_EXISTING;
    }
    DWORD attributes = (flags & O_CREAT) != 0 && (mode & 0222) == 0 ? FILE_ATTRIBUTE_READONLY
                                                                    : FILE_ATTRIBUTE_NORMAL;
    if (folder) {
        attributes |= FILE_FLAG_BACKUP_SEMANTICS;
    }
    if ((flags & O_NOFOLLOW) != 0) {
        attributes |= FILE_FLAG_OPEN_REPARSE_POINT;
    }
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (!Patiently([&] {
            handle = ::CreateFileW(name.c_str(), access,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   creation, attributes, nullptr);
            return handle != INVALID_HANDLE_VALUE;
        })) {
        const DWORD error = ::GetLastError();
        return Failed(error == ERROR_PATH_NOT_FOUND ? NotFoundErrno(name) : ErrnoOf(error));
    }
    BY_HANDLE_FILE_INFORMATION file{};
    if (!::GetFileInformationByHandle(handle, &file)) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(handle);
        return Failed(ErrnoOf(error));
    }
    int refusal = 0;
    if ((flags & O_NOFOLLOW) != 0 && IsLink(handle, file.dwFileAttributes)) {
        refusal = ELOOP;
    } else if (folder && (file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        refusal = ENOTDIR;
    }
    if (refusal != 0) {
        ::CloseHandle(handle);
        return Failed(refusal);
    }
    // Without _O_TEXT the descriptor is binary: no CR LF translation, no stop at Ctrl-Z. Its
    // access is the handle's.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), 0);
    if (fd < 0) {
        ::CloseHandle(handle);
        return Failed(EMFILE);
    }
    return fd;
}

ssize_t SystemRead(int fd, void* data, std::size_t size) {
    return ::_read(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
}

int SystemLinkAt(int fromDirFd, const char* from, int toDirFd, const char* to) {
    std::wstring source;
    std::wstring target;
    if (!PathAt(fromDirFd, from, source) || !PathAt(toDirFd, to, target)) {
        return -1;
    }
    if (!::CreateHardLinkW(target.c_str(), source.c_str(), nullptr)) {
        return Failed();
    }
    return 0;
}

int SystemUnlinkAt(int dirFd, const char* path) {
    std::wstring name;
    if (!PathAt(dirFd, path, name)) {
        return -1;
    }
    if (!Patiently([&] { return ::DeleteFileW(name.c_str()) != 0; })) {
        return Failed();
    }
    return 0;
}

int SystemClose(int fd) {
    return ::_close(fd);
}

// ---------------------------------------------------------------------------------------------
// Looking at files

std::string PathText(const fs::path& path) {
    return Narrow(path.native());
}

fs::path PathOf(std::string_view text) {
    return fs::path(Wide(text));
}

int Stat(const fs::path& path, TStat& info) {
    return LookAt(path.native(), info, true);
}

int Lstat(const fs::path& path, TStat& info) {
    return LookAt(path.native(), info, false);
}

int Fstat(int fd, TStat& info) {
    const HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) {
        return Failed(EBADF);
    }
    return StatOf(handle, info);
}

int FstatAt(int dirFd, const char* path, TStat& info, bool follow) {
    std::wstring name;
    if (!PathAt(dirFd, path, name)) {
        return -1;
    }
    return LookAt(name, info, follow);
}

uid_t CurrentUser() {
    return 1;
}

gid_t CurrentGroup() {
    return 1;
}

int ListFolder(int folderFd, std::vector<std::string>& names) {
    const std::wstring folder = PathOfHandle(HandleOf(folderFd));
    ::_close(folderFd);
    if (folder.empty()) {
        return EBADF;
    }
    return ListFolder(fs::path(folder), names);
}

int ListFolder(const fs::path& folder, std::vector<std::string>& names) {
    WIN32_FIND_DATAW entry{};
    const std::wstring pattern = folder.native() + L"\\*";
    const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND ? 0 : ErrnoOf(error);
    }
    do {
        names.push_back(Narrow(entry.cFileName));
    } while (::FindNextFileW(search, &entry));
    const DWORD error = ::GetLastError();
    ::FindClose(search);
    return error == ERROR_NO_MORE_FILES ? 0 : ErrnoOf(error);
}

namespace {

OVERLAPPED At(std::uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

} // namespace

ssize_t ReadAtOffset(int fd, void* data, std::size_t size, std::uint64_t offset) {
    OVERLAPPED at = At(offset);
    DWORD got = 0;
    const DWORD most = static_cast<DWORD>(std::min<std::size_t>(size, INT_MAX));
    if (!::ReadFile(HandleOf(fd), data, most, &got, &at)) {
        return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : Failed();
    }
    return static_cast<ssize_t>(got);
}

ssize_t WriteAtOffset(int fd, const void* data, std::size_t size, std::uint64_t offset) {
    OVERLAPPED at = At(offset);
    DWORD wrote = 0;
    const DWORD most = static_cast<DWORD>(std::min<std::size_t>(size, INT_MAX));
    if (!::WriteFile(HandleOf(fd), data, most, &wrote, &at)) {
        return Failed();
    }
    return static_cast<ssize_t>(wrote);
}

int TruncateFile(int fd, std::uint64_t size) {
    const errno_t error = ::_chsize_s(fd, static_cast<long long>(size));
    return error == 0 ? 0 : Failed(error);
}

int MakeFolder(const fs::path& folder) {
    if (::CreateDirectoryW(folder.c_str(), nullptr)) {
        return 0;
    }
    const DWORD error = ::GetLastError();
    // A drive ("C:") or its root cannot be made, and says so as "access denied".
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return Failed(EEXIST);
    }
    return Failed(error == ERROR_PATH_NOT_FOUND ? NotFoundErrno(folder) : ErrnoOf(error));
}

bool MayWrite(const fs::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

// ---------------------------------------------------------------------------------------------
// Folders and links

int ReadLink(const fs::path& link, std::size_t /*sizeHint*/, std::string& target) {
    const HANDLE handle = ::CreateFileW(
        link.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return ErrnoOf(::GetLastError());
    }
    std::vector<unsigned char> buffer(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
    DWORD got = 0;
    const bool read = ::DeviceIoControl(handle, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(),
                                        static_cast<DWORD>(buffer.size()), &got, nullptr) != 0;
    const DWORD error = ::GetLastError();
    ::CloseHandle(handle);
    if (!read) {
        return ErrnoOf(error);
    }
    // The reparse data: a tag, a length, then for both kinds the substitute and print names'
    // offsets and lengths (bytes) in the path buffer that follows; a symbolic link has a word of
    // flags before the buffer.
    const auto word = [&](std::size_t at) {
        std::uint16_t value = 0;
        std::memcpy(&value, buffer.data() + at, sizeof value);
        return value;
    };
    DWORD tag = 0;
    std::memcpy(&tag, buffer.data(), sizeof tag);
    if (!IsLinkTag(tag) || got < 16) {
        return EINVAL;
    }
    const std::size_t pathBuffer = tag == IO_REPARSE_TAG_SYMLINK ? 20 : 16;
    std::size_t offset = word(8);
    std::size_t length = word(10);
    if (word(14) != 0) {
        offset = word(12); // the print name, without the "\??\" prefix
        length = word(14);
    }
    if (pathBuffer + offset + length > got) {
        return EINVAL;
    }
    std::wstring text(length / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), buffer.data() + pathBuffer + offset, length);
    if (text.starts_with(L"\\??\\")) {
        text.erase(0, 4);
    }
    target = Narrow(text);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The lock

TLockState TryLock(int fd, bool exclusive) {
    const HANDLE handle = HandleOf(fd);
    // A second lock on the same handle would wait for the first, where flock() converts it.
    OVERLAPPED whole{};
    ::UnlockFileEx(handle, 0, MAXDWORD, MAXDWORD, &whole);
    OVERLAPPED range{};
    if (::LockFileEx(handle, LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0),
                     0, MAXDWORD, MAXDWORD, &range)) {
        return TLockState::Held;
    }
    const DWORD error = ::GetLastError();
    return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? TLockState::Busy
                                                                      : TLockState::Unsupported;
}

// Windows takes byte-range locks on files only, and a lock file in the map folder would be one
// more file there than the pair: the lock of a folder is a file of the user's own, named after the
// folder's identity (volume and file index, so every path to the folder finds the same file),
// "%LOCALAPPDATA%\mapedit\locks\<hash>.lock". The files stay; they are empty.
int OpenLockOf(const fs::path& folder, const TFileIo& io) {
    TStat info{};
    if (Stat(folder, info) != 0) {
        return -1;
    }
    const wchar_t* local = ::_wgetenv(L"LOCALAPPDATA");
    fs::path locks;
    if (local && fs::path(local).is_absolute()) {
        locks = fs::path(local);
    } else {
        wchar_t temp[MAX_PATH + 1] = {};
        const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
        if (length == 0 || length > MAX_PATH) {
            return Failed(ENOENT);
        }
        locks = fs::path(temp);
    }
    locks = locks / "mapedit" / "locks";
    for (const fs::path& each : {locks.parent_path(), locks}) {
        if (MakeFolder(each) != 0 && errno != EEXIST) {
            return -1;
        }
    }
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.lock",
                  static_cast<unsigned long long>(
                      Fnv1a(std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino))));
    return io.OpenAt(AT_FDCWD, PathText(locks / name).c_str(),
                     O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

} // namespace mapedit
