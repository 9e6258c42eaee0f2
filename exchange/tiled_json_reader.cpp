#include "exchange/tiled_import.h"
#include "exchange/tiled_layer_data.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>

// The JSON reader: a Tiled map or tileset in JSON (.tmj, .json, .tsj), parsed with nlohmann's SAX
// interface into the neutral map, keeping only what it looks at.

namespace mapedit::tiled {

namespace {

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

} // namespace

TTilesetRef ReadTsj(std::string_view text, const std::string& source) {
    const std::string what = "tileset " + Quoted(source);
    return TilesetFromJson(ParseJson(text, TsjShape, what), what);
}

TTiledMap ReadJson(std::string_view text, const std::filesystem::path& mapFolder) {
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
            RefuseOtherLayer(JsonString(node, "name", "a layer", ""));
        }
    }
    CheckTileLayerCount(tileLayers);
    CheckTilesets(map);
    TTiledLayer& layer = map.Layer;
    layer.Name = JsonString(*tileLayer, "name", "a layer", "");
    const std::string what = "layer " + Quoted(layer.Name);
    layer.Width = JsonInt(*tileLayer, "width", what);
    layer.Height = JsonInt(*tileLayer, "height", what);
    CheckLayerSize(map);
    if (tileLayer->contains("chunks")) {
        RefuseChunks(layer.Name);
    }
    const std::string encoding = JsonString(*tileLayer, "encoding", what, "csv");
    const nlohmann::json& data = Member(*tileLayer, "data", what);
    const auto cells = static_cast<std::size_t>(map.Width * map.Height);
    TLayerTiles& tiles = layer.Tiles;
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
        tiles =
            DecodeBinaryData(data.get_ref<const std::string&>(),
                             JsonString(*tileLayer, "compression", what, ""), cells, layer.Name);
    } else {
        RefuseEncoding(layer.Name, Quoted(encoding));
    }
    return map;
}

} // namespace mapedit::tiled
