#include "map/map_files.h"

#include "map/map_save.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Sections: encoding - parsing - reading. Writing and recovering:
// map_save.cpp.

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

std::string EncodeMapNlr(TMapCodes map) {
    std::string bytes;
    if (map.Width <= 0 || map.Height <= 0) {
        return bytes;
    }
    bytes.reserve(static_cast<std::size_t>(map.Width) * map.Height * 2);
    for (int r = 1; r <= map.Height; ++r) {
        for (int c = 1; c <= map.Width; ++c) {
            const std::uint16_t code = map(c, r);
            bytes.push_back(static_cast<char>(code & 0xFF));
            bytes.push_back(static_cast<char>(code >> 8));
        }
    }
    return bytes;
}

// ---------------------------------------------------------------------------------------------
// Parsing

namespace {

// Reads one number by the text-file rules from `pos` on, which it advances.
TResult<int> ReadNumber(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && IsBlank(text[pos])) {
        ++pos;
    }
    if (pos >= text.size()) {
        return 0; // the file ended: the number reads as 0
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
        return Failure("Invalid numeric input");
    }
    return static_cast<int>(signedValue);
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

TResult<TMapSize> DecodeMapInf(std::string_view text) {
    std::size_t pos = 0;
    MAPEDIT_TRY(width, ReadNumber(text, pos));
    SkipLine(text, pos);
    MAPEDIT_TRY(height, ReadNumber(text, pos));
    return TMapSize{width, height};
}

TResult<TMapSize> DecodeMapSize(std::string_view inf) {
    MAPEDIT_TRY(size, DecodeMapInf(inf));
    if (size.Width < 1 || size.Width > MaxMapWidth || size.Height < 1 ||
        size.Height > MaxMapHeight) {
        return Failure("Invalid map size");
    }
    return size;
}

namespace {

// The codes of a map of a checked size from the bytes of "Map0.nlr".
TResult<TMapData> DecodeMapNlr(const TMapSize& size, std::string_view nlr) {
    const std::size_t cells = static_cast<std::size_t>(size.Width) * size.Height;
    if (nlr.size() < cells * 2) {
        return Failure("Read beyond end of file");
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
    return map;
}

} // namespace

TResult<TMapData> DecodeMapPair(std::string_view inf, std::string_view nlr) {
    MAPEDIT_TRY(size, DecodeMapSize(inf));
    return DecodeMapNlr(size, nlr);
}

// ---------------------------------------------------------------------------------------------
// Reading

namespace {

// "Map0.inf" holds two short lines; anything past this is never needed to find them.
constexpr std::size_t MaxInfBytes = 1 << 20;

} // namespace

TResult<TMapData> LoadMapPair(const std::filesystem::path& folder, const TFileIo& io) {
    if (FolderGone(folder)) {
        return Failure("Invalid filename");
    }
    // No save of another process runs while the pair is read; an interrupted one is finished
    // or undone first.
    TFolderLock lock(io);
    MAPEDIT_TRY_VOID(lock.Acquire(folder, false));
    if (detail::JournalPresent(folder)) {
        MAPEDIT_TRY_VOID(lock.Acquire(folder, true));
        MAPEDIT_TRY_VOID(detail::RecoverInterruptedSave(folder, io));
    }
    MAPEDIT_TRY(infPath, ResolveTarget(folder / MapInfName, TFollow::Read));
    MAPEDIT_TRY(nlrPath, ResolveTarget(folder / MapNlrName, TFollow::Read));
    MAPEDIT_TRY(inf, ReadMapFile(infPath, folder, MaxInfBytes, io));
    // The size is checked before the codes are looked for, so a bad "Map0.inf" is reported
    // as such.
    MAPEDIT_TRY(size, DecodeMapSize(inf));
    const std::size_t needed = static_cast<std::size_t>(size.Width) * size.Height * 2;
    MAPEDIT_TRY(nlr, ReadMapFile(nlrPath, folder, needed, io));
    return DecodeMapNlr(size, nlr);
}

} // namespace mapedit
