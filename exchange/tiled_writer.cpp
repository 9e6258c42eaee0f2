/*
 * Encodes a map as TMX or as Tiled's JSON, entirely in memory. EncodeTiledMap first looks at every
 * cell and refuses a code that has no tile, then hands the map to one of two encoders, which do
 * not check codes themselves. Both describe the same map: one embedded tileset, one tile layer,
 * and the codes written unchanged as Tiled's global tile numbers. The tileset's picture is only
 * named here, so the caller has to provide it.
 */
#include "exchange/tiled_writer.h"

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <sstream>

namespace mapedit {

namespace {

// The version of the formats written: what Tiled 1.8 writes itself.
constexpr const char* FormatVersion = "1.8";

// Each cell is followed by a comma except the very last, and each row by a line break. A 2 x 2 map
// with codes 1, 2, 3, 4 gives a line break, then "1,2," and "3,4" on lines of their own.
std::string CsvData(const TMapData& map) {
    std::string csv = "\n";
    // A code of at most 66 needs two digits and a comma, so four bytes per cell leave room to
    // spare.
    csv.reserve(map.Codes.size() * 4 + map.Height);
    for (int r = 1; r <= map.Height; ++r) {
        for (int c = 1; c <= map.Width; ++c) {
            csv += std::to_string(map.Code(c, r));
            if (c < map.Width || r < map.Height) {
                csv += ',';
            }
        }
        csv += '\n';
    }
    return csv;
}

std::string EncodeTmx(const TMapData& map, std::string_view tilesImage) {
    pugi::xml_document document;
    // pugixml's save adds a declaration of its own only when the document has none. The encoding
    // named here must stay the one passed to save below.
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";

    pugi::xml_node root = document.append_child("map");
    root.append_attribute("version") = FormatVersion;
    root.append_attribute("orientation") = "orthogonal";
    root.append_attribute("renderorder") = "right-down";
    root.append_attribute("width") = map.Width;
    root.append_attribute("height") = map.Height;
    root.append_attribute("tilewidth") = TiledTileSize;
    root.append_attribute("tileheight") = TiledTileSize;
    root.append_attribute("infinite") = 0;
    // Tiled hands out ids from these: the layer below already uses 1, and there are no objects
    // yet.
    root.append_attribute("nextlayerid") = 2;
    root.append_attribute("nextobjectid") = 1;

    pugi::xml_node tileset = root.append_child("tileset");
    // Global number 0 is Tiled's empty cell, so with 1 as the first number code n shows tile n - 1
    // and code 0 shows nothing.
    tileset.append_attribute("firstgid") = 1;
    // pugixml wants text that ends in a null and copies it, so a temporary string is enough.
    tileset.append_attribute("name") = std::string(TiledTilesetName).c_str();
    tileset.append_attribute("tilewidth") = TiledTileSize;
    tileset.append_attribute("tileheight") = TiledTileSize;
    tileset.append_attribute("tilecount") = TilesetTileCount;
    tileset.append_attribute("columns") = TilesetColumns;
    pugi::xml_node image = tileset.append_child("image");
    image.append_attribute("source") = std::string(tilesImage).c_str();
    image.append_attribute("width") = TilesetColumns * TiledTileSize;
    image.append_attribute("height") = TilesetRows * TiledTileSize;

    pugi::xml_node layer = root.append_child("layer");
    layer.append_attribute("id") = 1;
    layer.append_attribute("name") = std::string(TiledLayerName).c_str();
    layer.append_attribute("width") = map.Width;
    layer.append_attribute("height") = map.Height;
    pugi::xml_node data = layer.append_child("data");
    data.append_attribute("encoding") = "csv";
    data.append_child(pugi::node_pcdata).set_value(CsvData(map).c_str());

    std::ostringstream out;
    document.save(out, " ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

std::string EncodeJson(const TMapData& map, std::string_view tilesImage) {
    using nlohmann::ordered_json;
    // ordered_json keeps the keys in the order given here, so the text comes out the same for the
    // same map.
    ordered_json tileset = {
        {"columns", TilesetColumns},
        {"firstgid", 1},
        {"image", tilesImage},
        {"imageheight", TilesetRows * TiledTileSize},
        {"imagewidth", TilesetColumns * TiledTileSize},
        {"margin", 0},
        {"name", TiledTilesetName},
        {"spacing", 0},
        {"tilecount", TilesetTileCount},
        {"tileheight", TiledTileSize},
        {"tilewidth", TiledTileSize},
    };
    // Codes is written as it lies in memory, so it must hold the cells row by row from the top
    // left, the order Tiled reads.
    ordered_json layer = {
        {"data", map.Codes},
        {"height", map.Height},
        {"id", 1},
        {"name", TiledLayerName},
        {"opacity", 1},
        {"type", "tilelayer"},
        {"visible", true},
        {"width", map.Width},
        {"x", 0},
        {"y", 0},
    };
    ordered_json root = {
        {"compressionlevel", -1},
        {"height", map.Height},
        {"infinite", false},
        {"layers", ordered_json::array({layer})},
        {"nextlayerid", 2},
        {"nextobjectid", 1},
        {"orientation", "orthogonal"},
        {"renderorder", "right-down"},
        {"tileheight", TiledTileSize},
        {"tilesets", ordered_json::array({tileset})},
        {"tilewidth", TiledTileSize},
        {"type", "map"},
        {"version", FormatVersion},
        {"width", map.Width},
    };
    // dump throws on text that is not valid UTF-8, so tilesImage has to be UTF-8.
    return root.dump(1) + "\n";
}

} // namespace

TResult<std::string> EncodeTiledMap(const TMapData& map, TTiledFormat format,
                                    std::string_view tilesImage) {
    // Runs before anything is encoded, so a failure leaves no partial text. Code 66 passes and 67
    // is the first refused.
    for (int r = 1; r <= map.Height; ++r) {
        for (int c = 1; c <= map.Width; ++c) {
            const std::uint16_t code = map.Code(c, r);
            if (code > TilesetTileCount) {
                return Failure("cell (" + std::to_string(c) + ", " + std::to_string(r) +
                               ") holds code " + std::to_string(code) +
                               ", which a Tiled map cannot hold (codes 0..66 only)");
            }
        }
    }
    return format == TTiledFormat::Tmx ? EncodeTmx(map, tilesImage) : EncodeJson(map, tilesImage);
}

} // namespace mapedit
