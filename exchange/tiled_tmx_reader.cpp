/*
 * Turns TMX and TSX text into the neutral map, throwing TImportError for input it refuses. ReadTmx
 * parses the whole document, reads and checks the map's own attributes, walks the root's children
 * once for tilesets and layers, and only then reads the cells. ReadTsx takes a tileset from a text
 * of its own through the same helpers, ParseXmlRoot and TilesetFromXml. Nodes and text views point
 * into the pugixml document, so each reader keeps that document alive until it returns.
 */
#include "exchange/tiled_import.h"
#include "exchange/tiled_layer_data.h"

#include <pugixml.hpp>

#include <algorithm>
#include <optional>

// The TMX reader: a Tiled map or tileset in XML, parsed with pugixml into the neutral map.

namespace mapedit::tiled {

namespace {

// The fallback stands in for a missing attribute only: one that is present goes to WholeNumber
// even when a fallback was given.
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
    // Counted before parsing, while no node has been allocated yet. Closing tags count too: 128 x
    // 80 cells, each with an opening and a closing tag, make 20480 marks, well under 65536.
    if (std::count(text.begin(), text.end(), '<') > static_cast<std::ptrdiff_t>(MaxXmlTags)) {
        throw TImportError(what + " holds more than " + std::to_string(MaxXmlTags) +
                           " XML tags; no map of the editor's size has so many");
    }
    // Signs in text, such as base64 padding, count as well, so a file can reach the limit with
    // fewer attributes.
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
    // The handle belongs to the caller's document and is valid only as long as that lives.
    return node;
}

// Missing sizes become 0 and a missing name an empty text. FirstGid is left to the caller, because
// the map assigns it and not the tileset.
TTilesetRef TilesetFromXml(const pugi::xml_node& node, const std::string& what) {
    TTilesetRef tileset;
    tileset.Name = node.attribute("name").value();
    tileset.TileWidth = IntAttribute(node, "tilewidth", what, 0);
    tileset.TileHeight = IntAttribute(node, "tileheight", what, 0);
    return tileset;
}

} // namespace

TTilesetRef ReadTsx(std::string_view text, const std::string& source) {
    pugi::xml_document document;
    const std::string what = "tileset " + Quoted(source);
    return TilesetFromXml(ParseXmlRoot(document, text, "tileset", what), what);
}

TTiledMap ReadTmx(std::string_view text, const std::filesystem::path& mapFolder) {
    pugi::xml_document document;
    const pugi::xml_node root = ParseXmlRoot(document, text, "map", "the file");
    TTiledMap map;
    map.Orientation = root.attribute("orientation").value();
    map.Infinite = IntAttribute(root, "infinite", "the map", 0) != 0;
    map.TileWidth = IntAttribute(root, "tilewidth", "the map");
    map.TileHeight = IntAttribute(root, "tileheight", "the map");
    map.Width = IntAttribute(root, "width", "the map");
    map.Height = IntAttribute(root, "height", "the map");
    // Comes before the walk, so that the map's own shape is looked at before any external tileset
    // is read.
    CheckMap(map);

    pugi::xml_node tileLayer;
    int tileLayers = 0;
    // Only direct children are seen, and elements with names not tested here, such as properties,
    // are passed over.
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
            RefuseOtherLayer(child.attribute("name").value());
        }
    }
    // Without a layer the handle is still empty, and with several it holds the last, so the count
    // must be checked before the handle is used.
    CheckTileLayerCount(tileLayers);
    CheckTilesets(map);
    TTiledLayer& layer = map.Layer;
    layer.Name = tileLayer.attribute("name").value();
    const std::string what = "layer " + Quoted(layer.Name);
    layer.Width = IntAttribute(tileLayer, "width", what);
    layer.Height = IntAttribute(tileLayer, "height", what);
    CheckLayerSize(map);
    const pugi::xml_node data = tileLayer.child("data");
    if (!data) {
        throw TImportError(what + " has no data");
    }
    if (data.child("chunk")) {
        RefuseChunks(layer.Name);
    }
    const std::string_view encoding = data.attribute("encoding").value();
    const std::string_view payload = data.text().get();
    // Taken from the map's size, not the layer's, so it has to follow CheckLayerSize. A map of 128
    // x 80 asks the decoders for 10240 cells.
    const auto cells = static_cast<std::size_t>(map.Width * map.Height);
    if (encoding == "csv") {
        layer.Tiles = ParseCsv(payload, cells, layer.Name);
    } else if (encoding == "base64") {
        layer.Tiles =
            DecodeBinaryData(payload, data.attribute("compression").value(), cells, layer.Name);
    } else {
        // Tiled's XML form, one tile element per cell, has no encoding attribute, so an empty
        // value is reported as that form.
        RefuseEncoding(layer.Name, encoding.empty() ? std::string("XML tiles") : Quoted(encoding));
    }
    return map;
}

} // namespace mapedit::tiled
