/*
 * Checks a parsed Tiled map and turns its tile ids into the editor's cell codes, throwing
 * TImportError with a one-line message for what cannot be imported. CheckMap and CheckTilesets
 * have to pass before MapDataOf, whose arithmetic relies on the size and firstgid limits they set.
 * ReadExternalTileset fills in a tileset kept in its own file, and Quoted makes names from the
 * input fit for a message.
 */
#include "exchange/tiled_import.h"

#include "exchange/file_io.h"
#include "map/file_layer.h"

#include <charconv>
#include <cstdint>

// Sections: one-line messages - the checks - external tilesets

namespace mapedit::tiled {

namespace {

constexpr std::size_t MaxTilesetFileBytes = 1u << 20;
constexpr std::uint32_t FlipBits = 0xF0000000u; // horizontal, vertical, diagonal, hexagonal 120

std::string CellText(int column, int row) {
    return "cell (" + std::to_string(column) + ", " + std::to_string(row) + ")";
}

} // namespace

// -----------------------------------------------------------------------------------------------
// One-line messages

std::string Escaped(std::string_view text, std::size_t maxBytes, bool quoting) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out;
    // Unsigned, so that bytes from 0x80 up compare and shift correctly where char is signed.
    auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // False past the end too, so a sequence cut off by the end of the text counts as broken.
    auto continues = [&](std::size_t i) { return i < text.size() && (byteAt(i) & 0xC0) == 0x80; };
    std::size_t i = 0;
    while (i < text.size()) {
        // The limit counts input bytes, not output, and is tested between characters. A two-byte
        // character starting at byte 199 of a 200-byte limit is therefore still copied whole.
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
                // Without quoting, a backslash or quote is copied as it stands, so the result
                // cannot be reversed without doubt.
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
        // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII. Bytes
        // C3 A9 give 3 << 6 | 0x29 = 0xE9.
        if (c >= 0xC2 && c <= 0xDF && continues(i + 1)) {
            length = 2;
            code = (c & 0x1Fu) << 6 | (byteAt(i + 1) & 0x3Fu);
        } else if (c >= 0xE0 && c <= 0xEF && continues(i + 1) && continues(i + 2)) {
            code = (c & 0x0Fu) << 12 | (byteAt(i + 1) & 0x3Fu) << 6 | (byteAt(i + 2) & 0x3Fu);
            // Refuses overlong forms and surrogates: E0 80 AF decodes to 0x2F, below 0x800, so its
            // length becomes 0.
            length = code >= 0x800 && (code < 0xD800 || code > 0xDFFF) ? 3 : 0;
        } else if (c >= 0xF0 && c <= 0xF4 && continues(i + 1) && continues(i + 2) &&
                   continues(i + 3)) {
            code = (c & 0x07u) << 18 | (byteAt(i + 1) & 0x3Fu) << 12 |
                   (byteAt(i + 2) & 0x3Fu) << 6 | (byteAt(i + 3) & 0x3Fu);
            // The upper bound matters for lead byte F4: F4 90 80 80 decodes to 0x110000, beyond
            // Unicode's last code point.
            length = code >= 0x10000 && code <= 0x10FFFF ? 4 : 0;
        }
        // Only the first byte of a broken sequence is escaped. The next one is examined afresh, so
        // valid text right after it survives.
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

// Escaping the quotes inside keeps them from looking like the end of the name. The cut at 200
// bytes keeps a message short.
std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    quoted += Escaped(text, 200, true);
    quoted += '"';
    return quoted;
}

// -----------------------------------------------------------------------------------------------
// The checks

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
    // MapDataOf multiplies, divides and casts to int with these sizes, so zero, negative and huge
    // values must stop here.
    if (map.Width < 1 || map.Width > MaxMapWidth || map.Height < 1 || map.Height > MaxMapHeight) {
        throw TImportError("the map is " + std::to_string(map.Width) + " x " +
                           std::to_string(map.Height) + " cells; the editor takes 1..128 x 1..80");
    }
}

void RefuseOtherLayer(std::string_view name) {
    throw TImportError("the map has a layer " + Quoted(name) +
                       " that is not a tile layer; keep only the tile layer");
}

void CheckTileLayerCount(int tileLayers) {
    if (tileLayers != 1) {
        throw TImportError("the map has " + std::to_string(tileLayers) +
                           " tile layers; exactly one can be imported");
    }
}

// MapDataOf finds rows by the map's width, so a layer of another shape would be read askew even
// with the same number of cells.
void CheckLayerSize(const TTiledMap& map) {
    const TTiledLayer& layer = map.Layer;
    if (layer.Width != map.Width || layer.Height != map.Height) {
        throw TImportError("layer " + Quoted(layer.Name) + " is " + std::to_string(layer.Width) +
                           " x " + std::to_string(layer.Height) + ", the map " +
                           std::to_string(map.Width) + " x " + std::to_string(map.Height));
    }
}

void RefuseChunks(std::string_view layer) {
    throw TImportError("layer " + Quoted(layer) + " is stored in chunks, as infinite maps are");
}

// shownEncoding goes into the message unescaped, so the caller must pass text already fit to show.
void RefuseEncoding(std::string_view layer, const std::string& shownEncoding) {
    throw TImportError("layer " + Quoted(layer) + " is stored as " + shownEncoding +
                       "; choose CSV or Base64 as the layer format in Tiled");
}

TMapData MapDataOf(const TTiledMap& map) {
    const std::string_view layer = map.Layer.Name;
    const TLayerTiles& tiles = map.Layer.Tiles;
    const std::size_t cells = static_cast<std::size_t>(map.Width * map.Height);
    // Gids is indexed up to cells below, so its own size has to match as well as the reported
    // count.
    if (tiles.Count != cells || tiles.Gids.size() != cells) {
        throw TImportError("layer " + Quoted(layer) + " holds " + std::to_string(tiles.Count) +
                           " tiles; a " + std::to_string(map.Width) + " x " +
                           std::to_string(map.Height) + " map needs " + std::to_string(cells));
    }
    const std::vector<std::uint32_t>& gids = tiles.Gids;
    std::vector<std::uint16_t> codes(cells);
    for (std::size_t i = 0; i < cells; ++i) {
        const std::uint32_t gid = gids[i];
        // Tile id 0 is an empty cell, and codes starts out filled with 0.
        if (gid == 0) {
            continue;
        }
        // Cells are stored row by row and shown counting from 1: in a map 10 wide, i = 23 is
        // column 4, row 3.
        const int column = static_cast<int>(i % static_cast<std::size_t>(map.Width)) + 1;
        const int row = static_cast<int>(i / static_cast<std::size_t>(map.Width)) + 1;
        // Has to come before the tileset search: a flag bit makes the id huge, and it would fall
        // to the tileset with the highest firstgid.
        if (gid & FlipBits) {
            throw TImportError(CellText(column, row) +
                               " is flipped or rotated; the editor has no such tiles");
        }
        // The owner is the tileset with the highest firstgid not above the id, whatever order the
        // tilesets are listed in. With firstgids 1 and 67, id 70 belongs to the second. If two are
        // equal, the first listed wins.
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
        // The index cannot be negative, as the owner's firstgid is at most gid. Ids past the
        // tileset's end also arrive here, since the search knows no upper limit.
        if (index >= TilesetTileCount) {
            throw TImportError(CellText(column, row) + " holds tile " + std::to_string(index) +
                               " of \"mapedit\", which has tiles 0..65 only");
        }
        // Tile n - 1 stands for code n: id 70 with firstgid 67 is index 3, so code 4.
        codes[i] = static_cast<std::uint16_t>(index + 1);
    }
    return {static_cast<int>(map.Width), static_cast<int>(map.Height), std::move(codes)};
}

// A foreign tileset may be listed with any tile size, because MapDataOf refuses it only if a cell
// uses it. A firstgid of at least 1 keeps id 0 free for empty cells.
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
// External tilesets

long long WholeNumber(std::string_view text, std::string_view what) {
    long long value = 0;
    // from_chars skips no spaces, takes no plus sign and stops at the first character that does
    // not fit. "12px" parses as 12 with end before "px", so end must be checked too.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // On overflow end still moves past all the digits. Reaching the end of the text means a proper
    // number that is too large; with a trailing letter the next check reports it instead.
    if (error == std::errc::result_out_of_range && end == text.data() + text.size()) {
        throw TImportError(std::string(what) + " is " + Quoted(text) + ", which is out of range");
    }
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        throw TImportError(std::string(what) + " is " + Quoted(text) + ", not a whole number");
    }
    return value;
}

// Only a file inside the map's folder is read: a map from elsewhere cannot make us open
// /etc/passwd or a device.
TTilesetRef ReadExternalTileset(const std::string& source, long long firstGid,
                                const std::filesystem::path& mapFolder) {
    const std::filesystem::path relative = PathOf(source);
    // On Windows "/etc/passwd" is not absolute (it has no drive) but starts at a drive's root.
    if (source.empty() || relative.is_absolute() || relative.has_root_directory() ||
        source.find(':') != std::string::npos) {
        throw TImportError("tileset source " + Quoted(source) +
                           " is not a path relative to the map");
    }
    std::error_code error;
    // Resolves links and ".." in the parts that exist, for folder and file alike, so a link that
    // leads out of the folder is compared by its real place. An empty map folder means the current
    // one.
    const std::filesystem::path folder =
        std::filesystem::weakly_canonical(mapFolder.empty() ? "." : mapFolder, error);
    const std::filesystem::path file =
        error ? std::filesystem::path()
              : std::filesystem::weakly_canonical(folder / relative, error);
    // Compares whole path components, so "/maps2" does not pass for "/maps". From /maps,
    // /maps/sets/a.tsx gives sets/a.tsx, while /other/a.tsx gives ../other/a.tsx and is refused.
    // An empty result means no relative path exists.
    const std::filesystem::path inside = file.lexically_relative(folder);
    if (error || inside.empty() || *inside.begin() == "..") {
        throw TImportError("tileset " + Quoted(source) + " lies outside the map's folder");
    }
    // Opens the resolved path that was just compared, not the source as written.
    const TResult<std::string> text = ReadRegularFile(file, MaxTilesetFileBytes);
    if (!text) {
        throw TImportError("tileset " + Quoted(source) + ": " + text.Error());
    }
    // Taken from the name in the map, so the name of a link's target does not matter. As the file
    // is read first, a missing file is reported before a wrong extension.
    const std::string extension = PathText(relative.extension());
    TTilesetRef tileset;
    if (extension == ".tsx") {
        tileset = ReadTsx(*text, source);
    } else if (extension == ".tsj" || extension == ".json") {
        tileset = ReadTsj(*text, source);
    } else {
        throw TImportError("tileset " + Quoted(source) + " is neither .tsx, .tsj nor .json");
    }
    // The firstgid belongs to the map's reference, not to the tileset file, so it replaces
    // whatever the reader left there.
    tileset.FirstGid = firstGid;
    return tileset;
}

} // namespace mapedit::tiled
