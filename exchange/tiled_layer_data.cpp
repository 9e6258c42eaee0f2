/*
 * Turns the data text of one tile layer into 32-bit tile ids. CSV is parsed straight into ids,
 * while binary data passes through base64, then an optional zlib, gzip or zstd step, then assembly
 * from four bytes per id. Both ways store no more ids than the map has cells but count them all,
 * so a caller can tell a layer of the wrong size from the count. The functions share no state, and
 * the layer's name is passed along only for the messages.
 */
#include "exchange/tiled_layer_data.h"

#include <zlib.h>
#include <zstd.h>
#include <zstd_errors.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>

namespace mapedit::tiled {

namespace {

// Gathers six bits per character and writes three bytes after each fourth: "TWFu" gives 19, 22, 5,
// 46, together 0x4D616E, the bytes "Man". Blanks and line breaks may stand anywhere.
std::string DecodeBase64(std::string_view text, std::string_view layer) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') {
            return c - 'A';
        }
        if (c >= 'a' && c <= 'z') {
            return c - 'a' + 26;
        }
        if (c >= '0' && c <= '9') {
            return c - '0' + 52;
        }
        return c == '+' ? 62 : c == '/' ? 63 : -1;
    };
    std::string bytes;
    bytes.reserve(text.size() * 3 / 4);
    std::uint32_t bits = 0;
    int count = 0;
    bool ended = false;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            continue;
        }
        // Padding only marks the end and is not counted, so "TQ" and "TQ==" give the same byte; a
        // further base64 character after it is refused.
        if (c == '=') {
            ended = true;
            continue;
        }
        const int v = value(c);
        if (v < 0 || ended) {
            throw TImportError("layer " + Quoted(layer) + ": the base64 data is broken");
        }
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        if (++count == 4) {
            bytes.push_back(static_cast<char>(bits >> 16));
            bytes.push_back(static_cast<char>(bits >> 8));
            bytes.push_back(static_cast<char>(bits));
            bits = 0;
            count = 0;
        }
    }
    // A single left-over character carries six bits, too few for a byte.
    if (count == 1) {
        throw TImportError("layer " + Quoted(layer) + ": the base64 data is broken");
    }
    // Two characters hold 12 bits and three hold 18; the shifts drop the 4 or 2 surplus low bits.
    // "TQ" is 1232, and 1232 >> 4 is 77, "M".
    if (count == 2) {
        bytes.push_back(static_cast<char>(bits >> 4));
    } else if (count == 3) {
        bytes.push_back(static_cast<char>(bits >> 10));
        bytes.push_back(static_cast<char>(bits >> 2));
    }
    return bytes;
}

// Inflates at most `limit` bytes: a layer needs an exact number, and a stream that would give
// more is refused without unpacking it all.
std::string Inflate(std::string_view packed, bool gzip, std::size_t limit, std::string_view layer) {
    z_stream stream{};
    // 15 is zlib's largest window; adding 16 makes it expect a gzip wrapper instead of a zlib one.
    if (inflateInit2(&stream, gzip ? 15 + 16 : 15) != Z_OK) {
        throw TImportError("layer " + Quoted(layer) + ": out of memory");
    }
    // The spare byte separates a stream of exactly `limit` bytes, which leaves it unused, from a
    // longer one, which fills it.
    std::string out(limit + 1, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    const std::size_t produced = stream.total_out;
    const bool full = stream.avail_out == 0;
    inflateEnd(&stream);
    // Tested before the general failure: a full buffer means too much data, while a stream cut
    // short leaves room and falls through to the next message.
    if (result != Z_STREAM_END && full) {
        throw TImportError("layer " + Quoted(layer) + " holds more tiles than the map has cells");
    }
    if (result != Z_STREAM_END) {
        throw TImportError("layer " + Quoted(layer) + ": the " + (gzip ? "gzip" : "zlib") +
                           " data does not unpack");
    }
    out.resize(produced);
    return out;
}

// ZSTD_decompress returns a size or an error code in the same value, so both error tests must
// precede the resize.
std::string Unzstd(std::string_view packed, std::size_t limit, std::string_view layer) {
    std::string out(limit + 1, '\0');
    const std::size_t produced =
        ZSTD_decompress(out.data(), out.size(), packed.data(), packed.size());
    if (ZSTD_isError(produced) && ZSTD_getErrorCode(produced) == ZSTD_error_dstSize_tooSmall) {
        throw TImportError("layer " + Quoted(layer) + " holds more tiles than the map has cells");
    }
    if (ZSTD_isError(produced)) {
        throw TImportError("layer " + Quoted(layer) + ": the zstd data does not unpack");
    }
    out.resize(produced);
    return out;
}

} // namespace

// Each id takes the comma after it, so a trailing comma is accepted: "1,2," gives Count 2, and
// empty text gives 0. "1,,2" is refused at the second comma.
TLayerTiles ParseCsv(std::string_view text, std::size_t cells, std::string_view layer) {
    TLayerTiles tiles;
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() &&
               (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) {
            ++i;
        }
    };
    skipBlanks();
    while (i < text.size()) {
        std::uint32_t gid = 0;
        // For an unsigned target from_chars accepts no sign, and a number above 4294967295 is an
        // error too.
        const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), gid);
        if (error != std::errc()) {
            throw TImportError("layer " + Quoted(layer) + ": the CSV data holds " +
                               Quoted(text.substr(i, 12)) + " where a tile id belongs");
        }
        if (tiles.Gids.size() < cells) {
            tiles.Gids.push_back(gid);
        }
        ++tiles.Count;
        i = static_cast<std::size_t>(end - text.data());
        skipBlanks();
        if (i < text.size()) {
            if (text[i] != ',') {
                throw TImportError("layer " + Quoted(layer) + ": the CSV data holds " +
                                   Quoted(text.substr(i, 12)) + " where a comma belongs");
            }
            ++i;
            skipBlanks();
        }
    }
    return tiles;
}

TLayerTiles DecodeBinaryData(std::string_view text, std::string_view compression, std::size_t cells,
                             std::string_view layer) {
    const std::string packed = DecodeBase64(text, layer);
    const std::size_t limit = cells * 4;
    // Declared out here because `bytes` only points into it or into `packed` and is read after the
    // branches.
    std::string unpacked;
    std::string_view bytes;
    if (compression.empty()) {
        bytes = packed;
    } else if (compression == "zlib" || compression == "gzip") {
        unpacked = Inflate(packed, compression == "gzip", limit, layer);
        bytes = unpacked;
    } else if (compression == "zstd") {
        unpacked = Unzstd(packed, limit, layer);
        bytes = unpacked;
    } else {
        throw TImportError("layer " + Quoted(layer) + ": compression " + Quoted(compression) +
                           " is not supported (none, zlib, gzip or zstd)");
    }
    // Also catches a stream that unpacks to `limit` + 1 bytes, since `limit` is a multiple of 4.
    if (bytes.size() % 4 != 0) {
        throw TImportError("layer " + Quoted(layer) + ": the data ends inside a tile id");
    }
    TLayerTiles tiles;
    tiles.Count = bytes.size() / 4;
    tiles.Gids.resize(std::min(tiles.Count, cells));
    for (std::size_t i = 0; i < tiles.Gids.size(); ++i) {
        // Unsigned bytes keep values from 0x80 up from being sign-extended, and the shifts give
        // the same id on any host: 01 02 00 00 is 513.
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + i * 4);
        tiles.Gids[i] = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                        (static_cast<std::uint32_t>(b[2]) << 16) |
                        (static_cast<std::uint32_t>(b[3]) << 24);
    }
    return tiles;
}

} // namespace mapedit::tiled
