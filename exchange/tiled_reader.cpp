#include "exchange/tiled_reader.h"

#include "exchange/file_io.h"
#include "map/map_state.h"

#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <zlib.h>
#include <zstd.h>
#include <zstd_errors.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <vector>

// Sections: one-line messages - the common model and its checks - layer data - external
// tilesets - TMX - JSON

namespace mapedit {

namespace {

// A full 128 x 80 map is about 60 KB as JSON and 40 KB as TMX: the bound leaves room for all
// that Tiled may add (properties, other tilesets) and keeps a hostile file from costing much.
constexpr std::size_t MaxMapFileBytes = 16u << 20;
constexpr std::size_t MaxTilesetFileBytes = 1u << 20;
constexpr std::size_t MaxMapCells = static_cast<std::size_t>(MaxMapWidth) * MaxMapHeight;
constexpr std::uint32_t FlipBits = 0xF0000000u; // horizontal, vertical, diagonal, hexagonal 120

// Every check throws this; DecodeTiledMap turns it into the one line the user sees.
class TImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// -----------------------------------------------------------------------------------------------
// One-line messages

// Text from a file or a command line as it may appear in a message: one line that cannot steer
// the terminal. Control characters (C0, DEL and C1) and bytes that are not UTF-8 are written as
// escapes, and so are the backslash and the quote in text to be quoted; other UTF-8 (a Cyrillic
// layer name) is kept. Longer text is cut at about maxBytes and ends in "...".
std::string Escaped(std::string_view text, std::size_t maxBytes = 200, bool quoting = false) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out;
    auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    auto continues = [&](std::size_t i) { return i < text.size() && (byteAt(i) & 0xC0) == 0x80; };
    std::size_t i = 0;
    while (i < text.size()) {
        if (i >= maxBytes) {
            out += "...";
            break;
        }
        const unsigned char c = byteAt(i);
        if (c < 0x80) {
            switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if ((c == '\\' || c == '"') && quoting) {
                    out += {'\\', static_cast<char>(c)};
                } else if (c < 0x20 || c == 0x7F) {
                    out += {'\\', 'x', Hex[c >> 4], Hex[c & 15]};
                } else {
                    out += static_cast<char>(c);
                }
            }
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t code = 0;
        if (c >= 0xC2 && c <= 0xDF && continues(i + 1)) {
            length = 2;
            code = (c & 0x1Fu) << 6 | (byteAt(i + 1) & 0x3Fu);
        } else if (c >= 0xE0 && c <= 0xEF && continues(i + 1) && continues(i + 2)) {
            code = (c & 0x0Fu) << 12 | (byteAt(i + 1) & 0x3Fu) << 6 | (byteAt(i + 2) & 0x3Fu);
            length = code >= 0x800 && (code < 0xD800 || code > 0xDFFF) ? 3 : 0;
        } else if (c >= 0xF0 && c <= 0xF4 && continues(i + 1) && continues(i + 2) &&
                   continues(i + 3)) {
            code = (c & 0x07u) << 18 | (byteAt(i + 1) & 0x3Fu) << 12 |
                   (byteAt(i + 2) & 0x3Fu) << 6 | (byteAt(i + 3) & 0x3Fu);
            length = code >= 0x10000 && code <= 0x10FFFF ? 4 : 0;
        }
        if (length == 0) {
            out += {'\\', 'x', Hex[c >> 4], Hex[c & 15]};
            ++i;
        } else if (code <= 0x9F) {
            out += {'\\', 'u', '0', '0', Hex[code >> 4], Hex[code & 15]};
            i += length;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

std::string Quoted(std::string_view text) {
    return "\"" + Escaped(text, 200, true) + "\"";
}

std::string CellText(int column, int row) {
    return "cell (" + std::to_string(column) + ", " + std::to_string(row) + ")";
}

// -----------------------------------------------------------------------------------------------
// The common model and its checks

struct TTilesetRef {
    long long FirstGid = 0;
    std::string Name;
    long long TileWidth = 0; // as written: 4294967328 must not pass for 32
    long long TileHeight = 0;
};

// What both formats give before the checks that do not depend on the format.
struct TTiledMap {
    std::string Orientation;
    bool Infinite = false;
    long long Width = 0;
    long long Height = 0;
    long long TileWidth = 0;
    long long TileHeight = 0;
    std::vector<TTilesetRef> Tilesets;
};

void CheckMap(const TTiledMap& map) {
    if (map.Orientation != "orthogonal") {
        throw TImportError("the map is " + Quoted(map.Orientation) + ", not orthogonal");
    }
    if (map.Infinite) {
        throw TImportError("the map is infinite; make it a fixed size in Tiled's map properties");
    }
    if (map.TileWidth != TiledTileSize || map.TileHeight != TiledTileSize) {
        throw TImportError("the map's cells are " + std::to_string(map.TileWidth) + " x " +
                           std::to_string(map.TileHeight) + " pixels, not 32 x 32");
    }
    if (map.Width < 1 || map.Width > MaxMapWidth || map.Height < 1 || map.Height > MaxMapHeight) {
        throw TImportError("the map is " + std::to_string(map.Width) + " x " +
                           std::to_string(map.Height) + " cells; the editor takes 1..128 x 1..80");
    }
}

void CheckLayerSize(const TTiledMap& map, std::string_view layer, long long width,
                    long long height) {
    if (width != map.Width || height != map.Height) {
        throw TImportError("layer " + Quoted(layer) + " is " + std::to_string(width) + " x " +
                           std::to_string(height) + ", the map " + std::to_string(map.Width) +
                           " x " + std::to_string(map.Height));
    }
}

// The tile ids of a layer: the first ones, as many as the map has cells, and how many the layer
// holds in all. A layer with more ids than cells is refused, so the rest are only counted.
struct TLayerTiles {
    std::vector<std::uint32_t> Gids;
    std::size_t Count = 0;
};

// Turns global tile ids into codes: each must be 0 or a tile of "mapedit" below 66.
std::vector<std::uint16_t> CodesOf(const TTiledMap& map, std::string_view layer,
                                   const TLayerTiles& tiles) {
    const std::size_t cells = static_cast<std::size_t>(map.Width * map.Height);
    if (tiles.Count != cells || tiles.Gids.size() != cells) {
        throw TImportError("layer " + Quoted(layer) + " holds " + std::to_string(tiles.Count) +
                           " tiles; a " + std::to_string(map.Width) + " x " +
                           std::to_string(map.Height) + " map needs " + std::to_string(cells));
    }
    const std::vector<std::uint32_t>& gids = tiles.Gids;
    std::vector<std::uint16_t> codes(cells);
    for (std::size_t i = 0; i < cells; ++i) {
        const std::uint32_t gid = gids[i];
        if (gid == 0) {
            continue;
        }
        const int column = static_cast<int>(i % static_cast<std::size_t>(map.Width)) + 1;
        const int row = static_cast<int>(i / static_cast<std::size_t>(map.Width)) + 1;
        if (gid & FlipBits) {
            throw TImportError(CellText(column, row) +
                               " is flipped or rotated; the editor has no such tiles");
        }
        const TTilesetRef* owner = nullptr;
        for (const TTilesetRef& tileset : map.Tilesets) {
            if (tileset.FirstGid <= gid && (!owner || tileset.FirstGid > owner->FirstGid)) {
                owner = &tileset;
            }
        }
        if (!owner) {
            throw TImportError(CellText(column, row) + " holds tile " + std::to_string(gid) +
                               ", which no tileset has");
        }
        if (owner->Name != TiledTilesetName) {
            throw TImportError(CellText(column, row) + " holds a tile of tileset " +
                               Quoted(owner->Name) + "; only tiles of \"mapedit\" can be imported");
        }
        const long long index = gid - owner->FirstGid;
        if (index >= TilesetTileCount) {
            throw TImportError(CellText(column, row) + " holds tile " + std::to_string(index) +
                               " of \"mapedit\", which has tiles 0..65 only");
        }
        codes[i] = static_cast<std::uint16_t>(index + 1);
    }
    return codes;
}

void CheckTilesets(const TTiledMap& map) {
    for (const TTilesetRef& tileset : map.Tilesets) {
        if (tileset.FirstGid < 1) {
            throw TImportError("tileset " + Quoted(tileset.Name) + " has no firstgid of 1 or more");
        }
        if (tileset.Name == TiledTilesetName &&
            (tileset.TileWidth != TiledTileSize || tileset.TileHeight != TiledTileSize)) {
            throw TImportError("the tiles of \"mapedit\" are " + std::to_string(tileset.TileWidth) +
                               " x " + std::to_string(tileset.TileHeight) + " pixels, not 32 x 32");
        }
    }
}

// -----------------------------------------------------------------------------------------------
// Layer data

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
    if (count == 1) {
        throw TImportError("layer " + Quoted(layer) + ": the base64 data is broken");
    }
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
    if (inflateInit2(&stream, gzip ? 15 + 16 : 15) != Z_OK) {
        throw TImportError("layer " + Quoted(layer) + ": out of memory");
    }
    std::string out(limit + 1, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    const std::size_t produced = stream.total_out;
    const bool full = stream.avail_out == 0;
    inflateEnd(&stream);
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

TLayerTiles DecodeBinaryData(std::string_view text, std::string_view compression, std::size_t cells,
                             std::string_view layer) {
    const std::string packed = DecodeBase64(text, layer);
    const std::size_t limit = cells * 4;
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
    if (bytes.size() % 4 != 0) {
        throw TImportError("layer " + Quoted(layer) + ": the data ends inside a tile id");
    }
    TLayerTiles tiles;
    tiles.Count = bytes.size() / 4;
    tiles.Gids.resize(std::min(tiles.Count, cells));
    for (std::size_t i = 0; i < tiles.Gids.size(); ++i) {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + i * 4);
        tiles.Gids[i] = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                        (static_cast<std::uint32_t>(b[2]) << 16) |
                        (static_cast<std::uint32_t>(b[3]) << 24);
    }
    return tiles;
}

// -----------------------------------------------------------------------------------------------
// External tilesets

long long WholeNumber(std::string_view text, std::string_view what) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range && end == text.data() + text.size()) {
        throw TImportError(std::string(what) + " is " + Quoted(text) + ", which is out of range");
    }
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        throw TImportError(std::string(what) + " is " + Quoted(text) + ", not a whole number");
    }
    return value;
}

TTilesetRef ReadTsx(std::string_view text, const std::string& source);
TTilesetRef ReadTsj(std::string_view text, const std::string& source);

// Only a file inside the map's folder is read: a map from elsewhere cannot make us open
// /etc/passwd or a device.
TTilesetRef ReadExternalTileset(const std::string& source, long long firstGid,
                                const std::filesystem::path& mapFolder) {
    const std::filesystem::path relative(source);
    if (source.empty() || relative.is_absolute() || source.find(':') != std::string::npos) {
        throw TImportError("tileset source " + Quoted(source) +
                           " is not a path relative to the map");
    }
    std::error_code error;
    const std::filesystem::path folder =
        std::filesystem::weakly_canonical(mapFolder.empty() ? "." : mapFolder, error);
    const std::filesystem::path file =
        error ? std::filesystem::path()
              : std::filesystem::weakly_canonical(folder / relative, error);
    const std::filesystem::path inside = file.lexically_relative(folder);
    if (error || inside.empty() || *inside.begin() == "..") {
        throw TImportError("tileset " + Quoted(source) + " lies outside the map's folder");
    }
    std::string message;
    const std::optional<std::string> text = ReadRegularFile(file, MaxTilesetFileBytes, message);
    if (!text) {
        throw TImportError("tileset " + Quoted(source) + ": " + message);
    }
    const std::string extension = relative.extension().string();
    TTilesetRef tileset;
    if (extension == ".tsx") {
        tileset = ReadTsx(*text, source);
    } else if (extension == ".tsj" || extension == ".json") {
        tileset = ReadTsj(*text, source);
    } else {
        throw TImportError("tileset " + Quoted(source) + " is neither .tsx, .tsj nor .json");
    }
    tileset.FirstGid = firstGid;
    return tileset;
}

// -----------------------------------------------------------------------------------------------
// TMX

long long IntAttribute(const pugi::xml_node& node, const char* name, const std::string& what,
                       std::optional<long long> fallback = std::nullopt) {
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) {
        if (fallback) {
            return *fallback;
        }
        throw TImportError(what + " has no " + name);
    }
    return WholeNumber(attribute.value(), what + "'s " + name);
}

// pugixml keeps a node of about 64 bytes for each element and 40 for each attribute: counting
// the marks that begin them keeps a file of tiny elements from costing 20 times its size. A map
// of the editor's size has a few dozen even when each cell is an element of its own.
constexpr std::size_t MaxXmlTags = 1u << 16;
constexpr std::size_t MaxXmlAttributes = 1u << 17;

pugi::xml_node ParseXmlRoot(pugi::xml_document& document, std::string_view text, const char* root,
                            const std::string& what) {
    if (std::count(text.begin(), text.end(), '<') > static_cast<std::ptrdiff_t>(MaxXmlTags)) {
        throw TImportError(what + " holds more than " + std::to_string(MaxXmlTags) +
                           " XML tags; no map of the editor's size has so many");
    }
    if (std::count(text.begin(), text.end(), '=') > static_cast<std::ptrdiff_t>(MaxXmlAttributes)) {
        throw TImportError(what + " holds more than " + std::to_string(MaxXmlAttributes) +
                           " XML attributes; no map of the editor's size has so many");
    }
    const pugi::xml_parse_result parsed =
        document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_auto);
    if (!parsed) {
        throw TImportError(what + " is not valid XML: " + parsed.description() + " at byte " +
                           std::to_string(parsed.offset));
    }
    const pugi::xml_node node = document.child(root);
    if (!node) {
        throw TImportError(what + " has no <" + root + "> element");
    }
    return node;
}

TTilesetRef TilesetFromXml(const pugi::xml_node& node, const std::string& what) {
    TTilesetRef tileset;
    tileset.Name = node.attribute("name").value();
    tileset.TileWidth = IntAttribute(node, "tilewidth", what, 0);
    tileset.TileHeight = IntAttribute(node, "tileheight", what, 0);
    return tileset;
}

TTilesetRef ReadTsx(std::string_view text, const std::string& source) {
    pugi::xml_document document;
    const std::string what = "tileset " + Quoted(source);
    return TilesetFromXml(ParseXmlRoot(document, text, "tileset", what), what);
}

TMapData DecodeTmx(std::string_view text, const std::filesystem::path& mapFolder) {
    pugi::xml_document document;
    const pugi::xml_node root = ParseXmlRoot(document, text, "map", "the file");
    TTiledMap map;
    map.Orientation = root.attribute("orientation").value();
    map.Infinite = IntAttribute(root, "infinite", "the map", 0) != 0;
    map.TileWidth = IntAttribute(root, "tilewidth", "the map");
    map.TileHeight = IntAttribute(root, "tileheight", "the map");
    map.Width = IntAttribute(root, "width", "the map");
    map.Height = IntAttribute(root, "height", "the map");
    CheckMap(map);

    pugi::xml_node tileLayer;
    int tileLayers = 0;
    for (const pugi::xml_node& child : root.children()) {
        const std::string_view kind = child.name();
        if (kind == "tileset") {
            const long long firstGid = IntAttribute(child, "firstgid", "a tileset");
            if (child.attribute("source")) {
                map.Tilesets.push_back(
                    ReadExternalTileset(child.attribute("source").value(), firstGid, mapFolder));
            } else {
                TTilesetRef tileset = TilesetFromXml(child, "a tileset");
                tileset.FirstGid = firstGid;
                map.Tilesets.push_back(tileset);
            }
        } else if (kind == "layer") {
            tileLayer = child;
            ++tileLayers;
        } else if (kind == "objectgroup" || kind == "imagelayer" || kind == "group") {
            throw TImportError("the map has a layer " + Quoted(child.attribute("name").value()) +
                               " that is not a tile layer; keep only the tile layer");
        }
    }
    if (tileLayers != 1) {
        throw TImportError("the map has " + std::to_string(tileLayers) +
                           " tile layers; exactly one can be imported");
    }
    CheckTilesets(map);
    const std::string layer = tileLayer.attribute("name").value();
    CheckLayerSize(map, layer, IntAttribute(tileLayer, "width", "layer " + Quoted(layer)),
                   IntAttribute(tileLayer, "height", "layer " + Quoted(layer)));
    const pugi::xml_node data = tileLayer.child("data");
    if (!data) {
        throw TImportError("layer " + Quoted(layer) + " has no data");
    }
    if (data.child("chunk")) {
        throw TImportError("layer " + Quoted(layer) + " is stored in chunks, as infinite maps are");
    }
    const std::string_view encoding = data.attribute("encoding").value();
    const std::string_view payload = data.text().get();
    const auto cells = static_cast<std::size_t>(map.Width * map.Height);
    TLayerTiles tiles;
    if (encoding == "csv") {
        tiles = ParseCsv(payload, cells, layer);
    } else if (encoding == "base64") {
        tiles = DecodeBinaryData(payload, data.attribute("compression").value(), cells, layer);
    } else {
        throw TImportError("layer " + Quoted(layer) + " is stored as " +
                           (encoding.empty() ? std::string("XML tiles") : Quoted(encoding)) +
                           "; choose CSV or Base64 as the layer format in Tiled");
    }
    return {static_cast<int>(map.Width), static_cast<int>(map.Height), CodesOf(map, layer, tiles)};
}

// -----------------------------------------------------------------------------------------------
// JSON

// The reader keeps only the members it looks at, by the shape of the value that holds them;
// everything else is skipped while it is parsed. What is kept is a few numbers and strings and
// at most a map's worth of tile ids per layer, however large or deeply nested the rest is: the
// whole document as nlohmann's values would cost 20 to 35 times the file's size.
struct TJsonShape;

struct TJsonField {
    std::string_view Key;
    // nullptr: a number, text, true, false or null is kept as it is; a list or an object is kept
    // empty, which is all that the checks need of a value of the wrong kind.
    const TJsonShape* Shape = nullptr;
};

struct TJsonShape {
    std::span<const TJsonField> Fields; // an object: the members kept
    const TJsonShape* ItemShape = nullptr;
    bool KeepItems = false; // a list: its items are kept, each read with ItemShape
    std::size_t MaxItems = 0;
    std::string_view TooMany; // the refusal of a list of more than MaxItems
};

constexpr std::size_t MaxJsonListItems = 256;
// Two full layers and every field of the lists: enough for the refusal that names the problem.
constexpr std::size_t MaxKeptJsonValues = 4 * MaxMapCells;
// The longest text a map needs is a full layer in base64, 55 KB.
constexpr std::size_t MaxKeptJsonText = 1u << 20;
static_assert(MaxMapCells == 10240 && MaxJsonListItems == 256, "the messages below give these");

constexpr TJsonShape ObjectOf(std::span<const TJsonField> fields) {
    TJsonShape shape;
    shape.Fields = fields;
    return shape;
}

constexpr TJsonShape ListOf(const TJsonShape* item, std::size_t maxItems,
                            std::string_view tooMany) {
    TJsonShape shape;
    shape.ItemShape = item;
    shape.KeepItems = true;
    shape.MaxItems = maxItems;
    shape.TooMany = tooMany;
    return shape;
}

constexpr TJsonShape TileIdsShape = ListOf(
    nullptr, MaxMapCells, "a layer holds more than 10240 tiles, the cells of the largest map");
constexpr TJsonField LayerFields[] = {
    {"type"},     {"name"},        {"width"},  {"height"},
    {"encoding"}, {"compression"}, {"chunks"}, {"data", &TileIdsShape}};
constexpr TJsonShape LayerShape = ObjectOf(LayerFields);
constexpr TJsonShape LayersShape = ListOf(
    &LayerShape, MaxJsonListItems, "the map has more than 256 layers; exactly one can be imported");
constexpr TJsonField TilesetFields[] = {
    {"firstgid"}, {"source"}, {"name"}, {"tilewidth"}, {"tileheight"}};
constexpr TJsonShape TilesetShape = ObjectOf(TilesetFields);
constexpr TJsonShape TilesetsShape =
    ListOf(&TilesetShape, MaxJsonListItems, "the map has more than 256 tilesets");
constexpr TJsonField MapFields[] = {{"type"},
                                    {"orientation"},
                                    {"infinite"},
                                    {"tilewidth"},
                                    {"tileheight"},
                                    {"width"},
                                    {"height"},
                                    {"tilesets", &TilesetsShape},
                                    {"layers", &LayersShape}};
constexpr TJsonShape MapShape = ObjectOf(MapFields);
constexpr TJsonField TsjFields[] = {{"name"}, {"tilewidth"}, {"tileheight"}};
constexpr TJsonShape TsjShape = ObjectOf(TsjFields);

// nlohmann's SAX interface: builds the kept part of the document. A refusal stops the parse and
// leaves its line in Error.
class TJsonPruner {
public:
    using json = nlohmann::json;

    TJsonPruner(const TJsonShape& shape, std::string what)
        : m_shape(shape), m_what(std::move(what)) {}

    bool null() { return Scalar(nullptr); }
    bool boolean(bool value) { return Scalar(value); }
    bool number_integer(json::number_integer_t value) { return Scalar(value); }
    bool number_unsigned(json::number_unsigned_t value) { return Scalar(value); }
    bool number_float(json::number_float_t value, const json::string_t& /*text*/) {
        return Scalar(value);
    }
    bool string(json::string_t& value) { return Scalar(value); }
    bool binary(json::binary_t& /*value*/) { return Scalar(nullptr); } // not in JSON text
    bool start_object(std::size_t /*elements*/) { return Open(json::object()); }
    bool start_array(std::size_t /*elements*/) { return Open(json::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool key(json::string_t& name) {
        if (m_skipped > 0) {
            return true;
        }
        m_member = {};
        const TFrame& top = m_frames.back();
        for (const TJsonField& field : top.Shape->Fields) {
            if (field.Key == name) {
                m_member = {&(*top.Value)[name], field.Shape}; // a repeated key: the last counts
                break;
            }
        }
        return true;
    }

    bool parse_error(std::size_t /*position*/, const std::string& lastToken,
                     const nlohmann::detail::exception& error) {
        if (error.id == 406) { // a number beyond a double
            Error =
                m_what + " holds the number " + Escaped(lastToken, 40) + ", which is out of range";
            return false;
        }
        // "[json.exception.parse_error.101] parse error at line 1, column 5: ..." without the tag
        std::string_view reason = error.what();
        if (const std::size_t bracket = reason.find("] "); bracket != std::string_view::npos) {
            reason.remove_prefix(bracket + 2);
        }
        Error = m_what + " is not valid JSON: " + Escaped(reason);
        return false;
    }

    json Root;
    std::string Error;

private:
    struct TFrame {
        json* Value = nullptr;
        const TJsonShape* Shape = nullptr;
        std::size_t Items = 0;
    };
    // Where the next value goes and its shape; no Value: the value is skipped.
    struct TSlot {
        json* Value = nullptr;
        const TJsonShape* Shape = nullptr;
    };

    bool NextSlot(TSlot& slot) {
        slot = {};
        if (m_frames.empty()) {
            slot = {&Root, &m_shape};
        } else if (m_frames.back().Value->is_object()) {
            slot = m_member;
            m_member = {};
        } else if (TFrame& list = m_frames.back(); list.Shape->KeepItems) {
            if (++list.Items > list.Shape->MaxItems) {
                Error = std::string(list.Shape->TooMany);
                return false;
            }
            list.Value->push_back(nullptr);
            slot = {&list.Value->back(), list.Shape->ItemShape};
        }
        if (slot.Value && ++m_kept > MaxKeptJsonValues) {
            Error = m_what + " holds more tile ids and fields than a map of the editor's size";
            return false;
        }
        return true;
    }

    template <class T> bool Scalar(T&& value) {
        if (m_skipped > 0) {
            return true;
        }
        TSlot slot;
        if (!NextSlot(slot)) {
            return false;
        }
        if constexpr (std::is_same_v<std::remove_cvref_t<T>, json::string_t>) {
            if (slot.Value && value.size() > MaxKeptJsonText) {
                Error = m_what + " holds a text of more than 1 MB where a map has short ones";
                return false;
            }
        }
        if (slot.Value) {
            *slot.Value = std::forward<T>(value);
        }
        return true;
    }

    bool Open(json empty) {
        if (m_skipped > 0) {
            ++m_skipped;
            return true;
        }
        TSlot slot;
        if (!NextSlot(slot)) {
            return false;
        }
        if (!slot.Value || !slot.Shape) {
            if (slot.Value) {
                *slot.Value = std::move(empty);
            }
            m_skipped = 1;
            return true;
        }
        *slot.Value = std::move(empty);
        m_frames.push_back({slot.Value, slot.Shape, 0});
        return true;
    }

    bool Close() {
        if (m_skipped > 0) {
            --m_skipped;
        } else {
            m_frames.pop_back();
        }
        return true;
    }

    const TJsonShape& m_shape;
    std::string m_what;
    std::vector<TFrame> m_frames; // the kept lists and objects open around the parser
    std::size_t m_skipped = 0;    // how deep the parser is inside a skipped list or object
    TSlot m_member;               // the slot of the member whose key came last
    std::size_t m_kept = 0;
};

nlohmann::json ParseJson(std::string_view text, const TJsonShape& shape, const std::string& what) {
    TJsonPruner pruner(shape, what);
    if (!nlohmann::json::sax_parse(text.data(), text.data() + text.size(), &pruner)) {
        throw TImportError(pruner.Error.empty() ? what + " is not valid JSON" : pruner.Error);
    }
    if (!pruner.Root.is_object()) {
        throw TImportError(what + " is not a JSON object");
    }
    return std::move(pruner.Root);
}

const nlohmann::json& Member(const nlohmann::json& object, const char* name,
                             const std::string& what) {
    const auto found = object.find(name);
    if (found == object.end()) {
        throw TImportError(what + " has no " + name);
    }
    return *found;
}

long long JsonInt(const nlohmann::json& object, const char* name, const std::string& what,
                  std::optional<long long> fallback = std::nullopt) {
    if (fallback && !object.contains(name)) {
        return *fallback;
    }
    const nlohmann::json& value = Member(object, name, what);
    if (!value.is_number_integer()) {
        throw TImportError(what + "'s " + name + " is not a whole number");
    }
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > LLONG_MAX) {
        throw TImportError(what + "'s " + name + " is " +
                           std::to_string(value.get<std::uint64_t>()) + ", which is out of range");
    }
    return value.get<long long>();
}

std::string JsonString(const nlohmann::json& object, const char* name, const std::string& what,
                       std::optional<std::string> fallback = std::nullopt) {
    if (fallback && !object.contains(name)) {
        return *fallback;
    }
    const nlohmann::json& value = Member(object, name, what);
    if (!value.is_string()) {
        throw TImportError(what + "'s " + name + " is not text");
    }
    return value.get<std::string>();
}

// A value where a tile id belongs, as a message shows it.
std::string JsonValueText(const nlohmann::json& value) {
    if (value.is_string()) {
        return Quoted(value.get_ref<const std::string&>().substr(0, 12));
    }
    if (value.is_object()) {
        return "an object";
    }
    if (value.is_array()) {
        return "a list";
    }
    return value.dump();
}

TTilesetRef TilesetFromJson(const nlohmann::json& node, const std::string& what) {
    TTilesetRef tileset;
    tileset.Name = JsonString(node, "name", what, "");
    tileset.TileWidth = JsonInt(node, "tilewidth", what, 0);
    tileset.TileHeight = JsonInt(node, "tileheight", what, 0);
    return tileset;
}

TTilesetRef ReadTsj(std::string_view text, const std::string& source) {
    const std::string what = "tileset " + Quoted(source);
    return TilesetFromJson(ParseJson(text, TsjShape, what), what);
}

TMapData DecodeJson(std::string_view text, const std::filesystem::path& mapFolder) {
    const nlohmann::json root = ParseJson(text, MapShape, "the file");
    if (JsonString(root, "type", "the file", "map") != "map") {
        throw TImportError("the file is not a Tiled map");
    }
    TTiledMap map;
    map.Orientation = JsonString(root, "orientation", "the map");
    const auto infinite = root.find("infinite");
    map.Infinite = infinite != root.end() && infinite->is_boolean() && infinite->get<bool>();
    map.TileWidth = JsonInt(root, "tilewidth", "the map");
    map.TileHeight = JsonInt(root, "tileheight", "the map");
    map.Width = JsonInt(root, "width", "the map");
    map.Height = JsonInt(root, "height", "the map");
    CheckMap(map);

    const nlohmann::json& tilesets = Member(root, "tilesets", "the map");
    if (!tilesets.is_array()) {
        throw TImportError("the map's tilesets are not a list");
    }
    for (const nlohmann::json& node : tilesets) {
        if (!node.is_object()) {
            throw TImportError("the map's tilesets are not a list of tilesets");
        }
        const long long firstGid = JsonInt(node, "firstgid", "a tileset");
        if (node.contains("source")) {
            map.Tilesets.push_back(
                ReadExternalTileset(JsonString(node, "source", "a tileset"), firstGid, mapFolder));
        } else {
            TTilesetRef tileset = TilesetFromJson(node, "a tileset");
            tileset.FirstGid = firstGid;
            map.Tilesets.push_back(tileset);
        }
    }

    const nlohmann::json& layers = Member(root, "layers", "the map");
    if (!layers.is_array()) {
        throw TImportError("the map's layers are not a list");
    }
    const nlohmann::json* tileLayer = nullptr;
    int tileLayers = 0;
    for (const nlohmann::json& node : layers) {
        if (!node.is_object()) {
            throw TImportError("the map's layers are not a list of layers");
        }
        const std::string kind = JsonString(node, "type", "a layer");
        if (kind == "tilelayer") {
            tileLayer = &node;
            ++tileLayers;
        } else {
            throw TImportError("the map has a layer " +
                               Quoted(JsonString(node, "name", "a layer", "")) +
                               " that is not a tile layer; keep only the tile layer");
        }
    }
    if (tileLayers != 1) {
        throw TImportError("the map has " + std::to_string(tileLayers) +
                           " tile layers; exactly one can be imported");
    }
    CheckTilesets(map);
    const std::string layer = JsonString(*tileLayer, "name", "a layer", "");
    const std::string what = "layer " + Quoted(layer);
    CheckLayerSize(map, layer, JsonInt(*tileLayer, "width", what),
                   JsonInt(*tileLayer, "height", what));
    if (tileLayer->contains("chunks")) {
        throw TImportError(what + " is stored in chunks, as infinite maps are");
    }
    const std::string encoding = JsonString(*tileLayer, "encoding", what, "csv");
    const nlohmann::json& data = Member(*tileLayer, "data", what);
    const auto cells = static_cast<std::size_t>(map.Width * map.Height);
    TLayerTiles tiles;
    if (encoding == "csv") {
        if (!data.is_array()) {
            throw TImportError(what + "'s data is not a list of tile ids");
        }
        tiles.Count = data.size();
        tiles.Gids.reserve(std::min(tiles.Count, cells));
        for (const nlohmann::json& gid : data) {
            if (!gid.is_number_unsigned() || gid.get<std::uint64_t>() > 0xFFFFFFFFu) {
                throw TImportError(what + "'s data holds " + JsonValueText(gid) +
                                   " where a tile id belongs");
            }
            if (tiles.Gids.size() < cells) {
                tiles.Gids.push_back(gid.get<std::uint32_t>());
            }
        }
    } else if (encoding == "base64") {
        if (!data.is_string()) {
            throw TImportError(what + "'s data is not base64 text");
        }
        tiles = DecodeBinaryData(data.get_ref<const std::string&>(),
                                 JsonString(*tileLayer, "compression", what, ""), cells, layer);
    } else {
        throw TImportError(what + " is stored as " + Quoted(encoding) +
                           "; choose CSV or Base64 as the layer format in Tiled");
    }
    return {static_cast<int>(map.Width), static_cast<int>(map.Height), CodesOf(map, layer, tiles)};
}

} // namespace

TTiledImport DecodeTiledMap(std::string_view text, TTiledFormat format,
                            const std::filesystem::path& mapFolder) {
    try {
        return {format == TTiledFormat::Tmx ? DecodeTmx(text, mapFolder)
                                            : DecodeJson(text, mapFolder),
                {}};
    } catch (const TImportError& error) {
        return {std::nullopt, error.what()};
    } catch (const std::bad_alloc&) {
        return {std::nullopt, "out of memory"};
    }
}

TTiledImport ReadTiledMap(const std::filesystem::path& file) {
    const std::optional<TTiledFormat> format = TiledFormatOf(file);
    if (!format) {
        return {std::nullopt,
                Escaped(file.string(), 4096) + ": not a Tiled map (.tmx, .tmj or .json)"};
    }
    std::string message;
    const std::optional<std::string> text = ReadRegularFile(file, MaxMapFileBytes, message);
    if (!text) {
        return {std::nullopt, Escaped(file.string(), 4096) + ": " + message};
    }
    TTiledImport imported = DecodeTiledMap(*text, *format, file.parent_path());
    if (!imported.Map) {
        imported.Message = Escaped(file.string(), 4096) + ": " + imported.Message;
    }
    return imported;
}

} // namespace mapedit
