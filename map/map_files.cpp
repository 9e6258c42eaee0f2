#include "map/map_files.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Sections: encoding - parsing - reading - writing

namespace mapedit {

namespace {

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

} // namespace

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
    case EDQUOT:
        return "Disk full";
    default:
        return "I/O error " + std::to_string(error);
    }
}

TFileIo TFileIo::System() {
    return {[](int fd, const void* data, std::size_t size) { return ::write(fd, data, size); },
            [](int fd) { return ::fsync(fd); }};
}

// ---------------------------------------------------------------------------------------------
// Encoding

std::string EncodeMapInf(int width, int height) {
    return std::to_string(width) + "\r\n" + std::to_string(height) + "\r\n";
}

std::string EncodeMapNlr(int width, int height, const TMapGrid<std::uint16_t>& codes) {
    std::string bytes;
    if (width <= 0 || height <= 0) {
        return bytes;
    }
    bytes.reserve(static_cast<std::size_t>(width) * height * 2);
    for (int r = 1; r <= height; ++r) {
        for (int c = 1; c <= width; ++c) {
            const std::uint16_t code = codes(c, r);
            bytes.push_back(static_cast<char>(code & 0xFF));
            bytes.push_back(static_cast<char>(code >> 8));
        }
    }
    return bytes;
}

// ---------------------------------------------------------------------------------------------
// Parsing

namespace {

// Reads one number by the text-file rules; false with the message when the token is no integer.
bool ReadNumber(std::string_view text, std::size_t& pos, int& value, std::string& message) {
    while (pos < text.size() && IsBlank(text[pos])) {
        ++pos;
    }
    value = 0;
    if (pos >= text.size()) {
        return true; // the file ended: the number reads as 0
    }
    const std::size_t start = pos;
    while (pos < text.size() && !IsBlank(text[pos])) {
        ++pos;
    }
    std::string_view token = text.substr(start, pos - start);
    bool negative = false;
    if (token.front() == '+' || token.front() == '-') {
        negative = token.front() == '-';
        token.remove_prefix(1);
    }
    long long magnitude = 0;
    bool valid = !token.empty();
    for (const char c : token) {
        if (c < '0' || c > '9') {
            valid = false;
            break;
        }
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > static_cast<long long>(INT_MAX) + 1) {
            valid = false;
            break;
        }
    }
    const long long signedValue = negative ? -magnitude : magnitude;
    if (!valid || signedValue > INT_MAX || signedValue < INT_MIN) {
        message = "Invalid numeric input";
        return false;
    }
    value = static_cast<int>(signedValue);
    return true;
}

// Skips the rest of the current line and its line break (LF, CR or CR LF).
void SkipLine(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && text[pos] != '\n' && text[pos] != '\r') {
        ++pos;
    }
    if (pos < text.size() && text[pos] == '\r') {
        ++pos;
    }
    if (pos < text.size() && text[pos] == '\n') {
        ++pos;
    }
}

} // namespace

std::optional<TMapSize> ParseMapInf(std::string_view text, std::string& message) {
    TMapSize size;
    std::size_t pos = 0;
    if (!ReadNumber(text, pos, size.Width, message)) {
        return std::nullopt;
    }
    SkipLine(text, pos);
    if (!ReadNumber(text, pos, size.Height, message)) {
        return std::nullopt;
    }
    return size;
}

TMapLoadResult ParseMapPair(std::string_view inf, std::string_view nlr) {
    TMapLoadResult result;
    const std::optional<TMapSize> size = ParseMapInf(inf, result.Message);
    if (!size) {
        return result;
    }
    if (size->Width < 1 || size->Width > MaxMapWidth || size->Height < 1 ||
        size->Height > MaxMapHeight) {
        result.Message = "Invalid map size";
        return result;
    }
    const std::size_t cells = static_cast<std::size_t>(size->Width) * size->Height;
    if (nlr.size() < cells * 2) {
        result.Message = "Read beyond end of file";
        return result;
    }
    TMapData map;
    map.Width = size->Width;
    map.Height = size->Height;
    map.Codes.resize(cells);
    for (std::size_t i = 0; i < cells; ++i) {
        map.Codes[i] =
            static_cast<std::uint16_t>(static_cast<unsigned char>(nlr[2 * i]) |
                                       (static_cast<unsigned char>(nlr[2 * i + 1]) << 8));
    }
    result.Map = std::move(map);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Reading

namespace {

// A file descriptor that closes itself.
class TFd {
public:
    explicit TFd(int fd = -1) : m_fd(fd) {}
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    ~TFd() { Close(); }
    int Get() const { return m_fd; }
    void Reset(int fd) {
        Close();
        m_fd = fd;
    }
    int Close() {
        const int result = m_fd >= 0 ? ::close(m_fd) : 0;
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

// The message for a failure to open `path`: a missing folder is a bad name, not a missing file.
std::string OpenErrorMessage(const std::filesystem::path& folder, int error) {
    if (error == ENOENT) {
        struct stat info {};
        if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            return "Invalid filename";
        }
    }
    return FileErrorMessage(error);
}

// Reads a whole file, or at most `limit` bytes of it.
bool ReadFile(const std::filesystem::path& folder, std::string_view name, std::size_t limit,
              std::string& contents, std::string& message) {
    const std::filesystem::path path = folder / name;
    TFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        message = OpenErrorMessage(folder, errno);
        return false;
    }
    contents.clear();
    char chunk[65536];
    while (contents.size() < limit) {
        const ssize_t got =
            ::read(fd.Get(), chunk, std::min(sizeof chunk, limit - contents.size()));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            message = FileErrorMessage(errno);
            return false;
        }
        if (got == 0) {
            break;
        }
        contents.append(chunk, static_cast<std::size_t>(got));
    }
    if (fd.Close() != 0) {
        message = FileErrorMessage(errno);
        return false;
    }
    return true;
}

// "Map0.inf" holds two short lines; anything past this is never needed to find them.
constexpr std::size_t MaxInfBytes = 1 << 20;

} // namespace

TMapLoadResult ReadMapFiles(const std::filesystem::path& folder) {
    TMapLoadResult result;
    std::string inf;
    if (!ReadFile(folder, MapInfName, MaxInfBytes, inf, result.Message)) {
        return result;
    }
    // Check the size before the codes, so a bad "Map0.inf" is reported as such.
    const std::optional<TMapSize> size = ParseMapInf(inf, result.Message);
    if (!size) {
        return result;
    }
    if (size->Width < 1 || size->Width > MaxMapWidth || size->Height < 1 ||
        size->Height > MaxMapHeight) {
        result.Message = "Invalid map size";
        return result;
    }
    std::string nlr;
    const std::size_t needed = static_cast<std::size_t>(size->Width) * size->Height * 2;
    if (!ReadFile(folder, MapNlrName, needed, nlr, result.Message)) {
        return result;
    }
    return ParseMapPair(inf, nlr);
}

// ---------------------------------------------------------------------------------------------
// Writing

namespace {

// A temporary file beside the pair that removes itself unless it was renamed into place.
class TTempFile {
public:
    TTempFile() = default;
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;
    ~TTempFile() {
        m_fd.Close();
        if (!m_path.empty()) {
            ::unlink(m_path.c_str());
        }
    }

    bool Create(const std::filesystem::path& folder, std::string_view name, std::string& message) {
        std::string hidden = ".";
        hidden += name;
        hidden += ".XXXXXX";
        std::string pattern = (folder / hidden).string();
        const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0) {
            message = OpenErrorMessage(folder, errno);
            return false;
        }
        m_fd.Reset(fd);
        m_path = pattern;
        return true;
    }

    bool Write(const TFileIo& io, std::string_view bytes, mode_t mode, std::string& message) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t wrote = io.Write(m_fd.Get(), bytes.data() + done, bytes.size() - done);
            if (wrote < 0 && errno == EINTR) {
                continue;
            }
            if (wrote < 0) {
                message = FileErrorMessage(errno);
                return false;
            }
            if (wrote == 0) {
                message = "Disk full";
                return false;
            }
            done += static_cast<std::size_t>(wrote);
        }
        if (::fchmod(m_fd.Get(), mode) != 0 || io.Fsync(m_fd.Get()) != 0) {
            message = FileErrorMessage(errno);
            return false;
        }
        if (m_fd.Close() != 0) {
            message = FileErrorMessage(errno);
            return false;
        }
        return true;
    }

    bool RenameTo(const std::filesystem::path& target, std::string& message) {
        if (::rename(m_path.c_str(), target.c_str()) != 0) {
            message = FileErrorMessage(errno);
            return false;
        }
        m_path.clear();
        return true;
    }

private:
    TFd m_fd;
    std::string m_path;
};

// The mode a replaced file keeps, or the usual mode of a new file.
mode_t TargetMode(const struct stat* existing) {
    if (existing) {
        return existing->st_mode & 07777;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A write-protected target refuses the save before anything is written. The write bits are
// looked at as well as access(), so a read-only pair is respected by root too.
bool CheckTarget(const std::filesystem::path& path, struct stat& info, bool& exists,
                 std::string& message) {
    exists = false;
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) {
            return true;
        }
        message = FileErrorMessage(errno);
        return false;
    }
    exists = true;
    if (S_ISDIR(info.st_mode)) {
        message = FileErrorMessage(EISDIR);
        return false;
    }
    if ((info.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0) {
        message = FileErrorMessage(EACCES);
        return false;
    }
    return true;
}

} // namespace

TMapFileResult WriteMapFiles(const std::filesystem::path& folder, int width, int height,
                             const TMapGrid<std::uint16_t>& codes, const TFileIo& io) {
    std::string message;
    struct stat folderInfo {};
    if (::stat(folder.c_str(), &folderInfo) != 0 || !S_ISDIR(folderInfo.st_mode)) {
        return TMapFileResult::Failure("Invalid filename");
    }
    const std::filesystem::path infPath = folder / MapInfName;
    const std::filesystem::path nlrPath = folder / MapNlrName;
    struct stat infInfo {};
    struct stat nlrInfo {};
    bool infExists = false;
    bool nlrExists = false;
    if (!CheckTarget(infPath, infInfo, infExists, message) ||
        !CheckTarget(nlrPath, nlrInfo, nlrExists, message)) {
        return TMapFileResult::Failure(message);
    }

    TTempFile infTemp;
    TTempFile nlrTemp;
    if (!infTemp.Create(folder, MapInfName, message) ||
        !infTemp.Write(io, EncodeMapInf(width, height), TargetMode(infExists ? &infInfo : nullptr),
                       message) ||
        !nlrTemp.Create(folder, MapNlrName, message) ||
        !nlrTemp.Write(io, EncodeMapNlr(width, height, codes),
                       TargetMode(nlrExists ? &nlrInfo : nullptr), message)) {
        return TMapFileResult::Failure(message);
    }

    // Keep the old "Map0.inf" reachable until the new "Map0.nlr" is in place, so a failed second
    // rename can put the old pair back.
    std::string backup;
    if (infExists) {
        std::string hidden = ".";
        hidden += MapInfName;
        hidden += ".old";
        backup = (folder / hidden).string();
        ::unlink(backup.c_str());
        if (::link(infPath.c_str(), backup.c_str()) != 0) {
            backup.clear();
        }
    }
    if (!infTemp.RenameTo(infPath, message)) {
        if (!backup.empty()) {
            ::unlink(backup.c_str());
        }
        return TMapFileResult::Failure(message);
    }
    if (!nlrTemp.RenameTo(nlrPath, message)) {
        if (!backup.empty()) {
            ::rename(backup.c_str(), infPath.c_str());
        } else if (!infExists) {
            ::unlink(infPath.c_str());
        }
        return TMapFileResult::Failure(message);
    }
    if (!backup.empty()) {
        ::unlink(backup.c_str());
    }
    // Make the renames themselves durable.
    TFd directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.Get() >= 0) {
        io.Fsync(directory.Get());
    }
    return TMapFileResult::Success();
}

} // namespace mapedit
