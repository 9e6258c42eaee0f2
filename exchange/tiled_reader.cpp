#include "exchange/tiled_reader.h"

#include "exchange/file_io.h"
#include "map/map_state.h"

#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <zlib.h>
#include <zstd.h>
#include <zstd_errors.h>

#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <vector>

// Sections: the common model and its checks - layer data - external tilesets - TMX - JSON

namespace mapedit {

namespace {

constexpr std::size_t MaxMapFileBytes = 64u << 20;
constexpr std::size_t MaxTilesetFileBytes = 1u << 20;
constexpr std::uint32_t FlipBits = 0xF0000000u; // horizontal, vertical, diagonal, hexagonal 120

// Every check throws this; DecodeTiledMap turns it into the one line the user sees.
class TImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::string CellText(int column, int row) {
    return "cell (" + std::to_string(column) + ", " + std::to_string(row) + ")";
}

// -----------------------------------------------------------------------------------------------
// The common model and its checks

struct TTilesetRef {
    long long FirstGid = 0;
    std::string Name;
    int TileWidth = 0;
    int TileHeight = 0;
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

// Turns global tile ids into codes: each must be 0 or a tile of "mapedit" below 66.
std::vector<std::uint16_t> CodesOf(const TTiledMap& map, std::string_view layer,
                                   const std::vector<std::uint32_t>& gids) {
    const std::size_t cells = static_cast<std::size_t>(map.Width * map.Height);
    if (gids.size() != cells) {
        throw TImportError("layer " + Quoted(layer) + " holds " + std::to_string(gids.size()) +
                           " tiles; a " + std::to_string(map.Width) + " x " +
                           std::to_string(map.Height) + " map needs " + std::to_string(cells));
    }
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

std::vector<std::uint32_t> ParseCsv(std::string_view text, std::string_view layer) {
    std::vector<std::uint32_t> gids;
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
        gids.push_back(gid);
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
    return gids;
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

std::vector<std::uint32_t> DecodeBinaryData(std::string_view text, std::string_view compression,
                                            std::size_t cells, std::string_view layer) {
    const std::string packed = DecodeBase64(text, layer);
    const std::size_t limit = cells * 4;
    std::string bytes;
    if (compression.empty()) {
        bytes = packed;
    } else if (compression == "zlib" || compression == "gzip") {
        bytes = Inflate(packed, compression == "gzip", limit, layer);
    } else if (compression == "zstd") {
        bytes = Unzstd(packed, limit, layer);
    } else {
        throw TImportError("layer " + Quoted(layer) + ": compression " + Quoted(compression) +
                           " is not supported (none, zlib, gzip or zstd)");
    }
    if (bytes.size() % 4 != 0) {
        throw TImportError("layer " + Quoted(layer) + ": the data ends inside a tile id");
    }
    std::vector<std::uint32_t> gids(bytes.size() / 4);
    for (std::size_t i = 0; i < gids.size(); ++i) {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + i * 4);
        gids[i] = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                  (static_cast<std::uint32_t>(b[2]) << 16) |
                  (static_cast<std::uint32_t>(b[3]) << 24);
    }
    return gids;
}

// -----------------------------------------------------------------------------------------------
// External tilesets

long long WholeNumber(std::string_view text, std::string_view what) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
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

pugi::xml_node ParseXmlRoot(pugi::xml_document& document, std::string_view text, const char* root,
                            const std::string& what) {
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
    tileset.TileWidth = static_cast<int>(IntAttribute(node, "tilewidth", what, 0));
    tileset.TileHeight = static_cast<int>(IntAttribute(node, "tileheight", what, 0));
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
    std::vector<std::uint32_t> gids;
    if (encoding == "csv") {
        gids = ParseCsv(payload, layer);
    } else if (encoding == "base64") {
        gids = DecodeBinaryData(payload, data.attribute("compression").value(),
                                static_cast<std::size_t>(map.Width * map.Height), layer);
    } else {
        throw TImportError("layer " + Quoted(layer) + " is stored as " +
                           (encoding.empty() ? std::string("XML tiles") : Quoted(encoding)) +
                           "; choose CSV or Base64 as the layer format in Tiled");
    }
    return {static_cast<int>(map.Width), static_cast<int>(map.Height), CodesOf(map, layer, gids)};
}

// -----------------------------------------------------------------------------------------------
// JSON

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

nlohmann::json ParseJson(std::string_view text, const std::string& what) {
    nlohmann::json value;
    try {
        value = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // "[json.exception.parse_error.101] parse error at line 1, column 5: ..." without the tag
        std::string reason = e.what();
        if (const std::size_t bracket = reason.find("] "); bracket != std::string::npos) {
            reason.erase(0, bracket + 2);
        }
        throw TImportError(what + " is not valid JSON: " + reason);
    }
    if (!value.is_object()) {
        throw TImportError(what + " is not a JSON object");
    }
    return value;
}

TTilesetRef TilesetFromJson(const nlohmann::json& node, const std::string& what) {
    TTilesetRef tileset;
    tileset.Name = JsonString(node, "name", what, "");
    tileset.TileWidth = static_cast<int>(JsonInt(node, "tilewidth", what, 0));
    tileset.TileHeight = static_cast<int>(JsonInt(node, "tileheight", what, 0));
    return tileset;
}

TTilesetRef ReadTsj(std::string_view text, const std::string& source) {
    const std::string what = "tileset " + Quoted(source);
    return TilesetFromJson(ParseJson(text, what), what);
}

TMapData DecodeJson(std::string_view text, const std::filesystem::path& mapFolder) {
    const nlohmann::json root = ParseJson(text, "the file");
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
    std::vector<std::uint32_t> gids;
    if (encoding == "csv") {
        if (!data.is_array()) {
            throw TImportError(what + "'s data is not a list of tile ids");
        }
        gids.reserve(data.size());
        for (const nlohmann::json& gid : data) {
            if (!gid.is_number_unsigned() || gid.get<std::uint64_t>() > 0xFFFFFFFFu) {
                throw TImportError(what + "'s data holds " + gid.dump() +
                                   " where a tile id belongs");
            }
            gids.push_back(gid.get<std::uint32_t>());
        }
    } else if (encoding == "base64") {
        if (!data.is_string()) {
            throw TImportError(what + "'s data is not base64 text");
        }
        gids = DecodeBinaryData(data.get<std::string>(),
                                JsonString(*tileLayer, "compression", what, ""),
                                static_cast<std::size_t>(map.Width * map.Height), layer);
    } else {
        throw TImportError(what + " is stored as " + Quoted(encoding) +
                           "; choose CSV or Base64 as the layer format in Tiled");
    }
    return {static_cast<int>(map.Width), static_cast<int>(map.Height), CodesOf(map, layer, gids)};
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
        return {std::nullopt, file.string() + ": not a Tiled map (.tmx, .tmj or .json)"};
    }
    std::string message;
    const std::optional<std::string> text = ReadRegularFile(file, MaxMapFileBytes, message);
    if (!text) {
        return {std::nullopt, file.string() + ": " + message};
    }
    TTiledImport imported = DecodeTiledMap(*text, *format, file.parent_path());
    if (!imported.Map) {
        imported.Message = file.string() + ": " + imported.Message;
    }
    return imported;
}

} // namespace mapedit
