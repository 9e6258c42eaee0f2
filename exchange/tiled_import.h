#pragma once
// What the readers of Tiled's formats share, as format plugins do: the neutral map each reader
// produces, the one set of checks on it (sizes, tiles, codes) with their messages, and the
// external tilesets. Internal to exchange/; DecodeTiledMap (tiled_reader.h) is the public face.

#include "exchange/tiled_format.h"
#include "map/map_files.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace mapedit::tiled {

constexpr std::size_t MaxMapCells = static_cast<std::size_t>(MaxMapWidth) * MaxMapHeight;

// Every check throws this; DecodeTiledMap turns it into the one line the user sees.
class TImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Text from a file or a command line as it may appear in a message: one line that cannot steer
// the terminal. Control characters (C0, DEL and C1) and bytes that are not UTF-8 are written as
// escapes, and so are the backslash and the quote in text to be quoted; other UTF-8 (a Cyrillic
// layer name) is kept. Longer text is cut at about maxBytes and ends in "...".
std::string Escaped(std::string_view text, std::size_t maxBytes = 200, bool quoting = false);
std::string Quoted(std::string_view text);

// ---------------------------------------------------------------------------------------------
// The neutral map

struct TTilesetRef {
    long long FirstGid = 0;
    std::string Name;
    long long TileWidth = 0; // as written: 4294967328 must not pass for 32
    long long TileHeight = 0;
};

// The tile ids of a layer: the first ones, as many as the map has cells, and how many the layer
// holds in all. A layer with more ids than cells is refused, so the rest are only counted.
struct TLayerTiles {
    std::vector<std::uint32_t> Gids;
    std::size_t Count = 0;
};

// The one tile layer, as a reader found it.
struct TTiledLayer {
    std::string Name;
    long long Width = 0;
    long long Height = 0;
    TLayerTiles Tiles;
};

// What both formats give: the map's header, its tilesets and its tile layer.
struct TTiledMap {
    std::string Orientation;
    bool Infinite = false;
    long long Width = 0;
    long long Height = 0;
    long long TileWidth = 0;
    long long TileHeight = 0;
    std::vector<TTilesetRef> Tilesets;
    TTiledLayer Layer;
};

// ---------------------------------------------------------------------------------------------
// The checks, called by each reader as soon as it has what they look at, so that a file with
// several faults names the same one whatever its format

// Orthogonal, finite, cells of 32 x 32, 1..128 x 1..80 cells.
void CheckMap(const TTiledMap& map);
// A layer that is not a tile layer.
[[noreturn]] void RefuseOtherLayer(std::string_view name);
// Exactly one tile layer.
void CheckTileLayerCount(int tileLayers);
// Every firstgid 1 or more; the tiles of "mapedit" 32 x 32.
void CheckTilesets(const TTiledMap& map);
// The layer as large as the map.
void CheckLayerSize(const TTiledMap& map);
[[noreturn]] void RefuseChunks(std::string_view layer);
// A layer format other than CSV or Base64, as the file names it.
[[noreturn]] void RefuseEncoding(std::string_view layer, const std::string& shownEncoding);

// The map in the pair's form: each tile id 0 or a tile of "mapedit" below 66, unflipped, and as
// many as the map has cells.
TMapData MapDataOf(const TTiledMap& map);

// ---------------------------------------------------------------------------------------------
// External tilesets

// A whole number as text, as an attribute holds it; `what` names it in the refusal.
long long WholeNumber(std::string_view text, std::string_view what);

// The tileset `source` names (.tsx or .tsj/.json), read only when it lies inside the map's
// folder, with its firstgid.
TTilesetRef ReadExternalTileset(const std::string& source, long long firstGid,
                                const std::filesystem::path& mapFolder);

// ---------------------------------------------------------------------------------------------
// The readers: the map of a document, checked as far as its parsing goes, and a tileset file

TTiledMap ReadTmx(std::string_view text, const std::filesystem::path& mapFolder);
TTiledMap ReadJson(std::string_view text, const std::filesystem::path& mapFolder);
TTilesetRef ReadTsx(std::string_view text, const std::string& source);
TTilesetRef ReadTsj(std::string_view text, const std::string& source);

} // namespace mapedit::tiled
