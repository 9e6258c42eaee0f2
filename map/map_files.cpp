#include "map/map_files.h"

#include "map/map_save.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Sections: encoding - parsing - reading. Writing and recovering: map_save.cpp.

namespace mapedit {

namespace {

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

} // namespace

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

std::optional<TMapSize> ParseMapSize(std::string_view inf, std::string& message) {
    std::optional<TMapSize> size = ParseMapInf(inf, message);
    if (size && (size->Width < 1 || size->Width > MaxMapWidth || size->Height < 1 ||
                 size->Height > MaxMapHeight)) {
        message = "Invalid map size";
        return std::nullopt;
    }
    return size;
}

namespace {

// The codes of a map of a checked size from the bytes of "Map0.nlr".
TMapLoadResult DecodeMapNlr(const TMapSize& size, std::string_view nlr) {
    TMapLoadResult result;
    const std::size_t cells = static_cast<std::size_t>(size.Width) * size.Height;
    if (nlr.size() < cells * 2) {
        result.Message = "Read beyond end of file";
        return result;
    }
    TMapData map;
    map.Width = size.Width;
    map.Height = size.Height;
    map.Codes.resize(cells);
    for (std::size_t i = 0; i < cells; ++i) {
        map.Codes[i] =
            static_cast<std::uint16_t>(static_cast<unsigned char>(nlr[2 * i]) |
                                       (static_cast<unsigned char>(nlr[2 * i + 1]) << 8));
    }
    result.Map = std::move(map);
    return result;
}

} // namespace

TMapLoadResult ParseMapPair(std::string_view inf, std::string_view nlr) {
    TMapLoadResult result;
    const std::optional<TMapSize> size = ParseMapSize(inf, result.Message);
    if (!size) {
        return result;
    }
    return DecodeMapNlr(*size, nlr);
}

// ---------------------------------------------------------------------------------------------
// Reading

namespace {

// "Map0.inf" holds two short lines; anything past this is never needed to find them.
constexpr std::size_t MaxInfBytes = 1 << 20;

} // namespace

TMapLoadResult ReadMapFiles(const std::filesystem::path& folder, const TFileIo& io) {
    TMapLoadResult result;
    if (FolderGone(folder)) {
        result.Message = "Invalid filename";
        return result;
    }
    // No save of another process runs while the pair is read; an interrupted one is finished
    // or undone first.
    TFolderLock lock(io);
    if (TResult<void> locked = lock.Acquire(folder, false); !locked) {
        result.Message = locked.Error();
        return result;
    }
    if (detail::JournalPresent(folder)) {
        if (TResult<void> locked = lock.Acquire(folder, true); !locked) {
            result.Message = locked.Error();
            return result;
        }
        if (!detail::RecoverInterruptedSave(folder, io, result.Message)) {
            return result;
        }
    }
    const TResult<std::filesystem::path> infPath =
        ResolveTarget(folder / MapInfName, TFollow::Read);
    if (!infPath) {
        result.Message = infPath.Error();
        return result;
    }
    const TResult<std::filesystem::path> nlrPath =
        ResolveTarget(folder / MapNlrName, TFollow::Read);
    if (!nlrPath) {
        result.Message = nlrPath.Error();
        return result;
    }
    const TResult<std::string> infRead = ReadMapFile(*infPath, folder, MaxInfBytes, io);
    if (!infRead) {
        result.Message = infRead.Error();
        return result;
    }
    const std::string& inf = *infRead;
    // The size is checked before the codes are looked for, so a bad "Map0.inf" is reported
    // as such.
    const std::optional<TMapSize> size = ParseMapSize(inf, result.Message);
    if (!size) {
        return result;
    }
    const std::size_t needed = static_cast<std::size_t>(size->Width) * size->Height * 2;
    const TResult<std::string> nlr = ReadMapFile(*nlrPath, folder, needed, io);
    if (!nlr) {
        result.Message = nlr.Error();
        return result;
    }
    return DecodeMapNlr(*size, *nlr);
}

} // namespace mapedit
