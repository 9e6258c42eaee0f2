#pragma once
#include "exchange/tiled_format.h"
#include "map/map_files.h"

#include <optional>
#include <string>
#include <string_view>

namespace mapedit {

// A Tiled map of the pair in TMX or JSON: orthogonal, one CSV tile layer "Map0", the tileset
// "mapedit" embedded with firstgid 1 and its picture named tilesImage (relative to the map).
// Fails naming the first cell, row by row, whose code is above 66: no tile shows it.
TResult<std::string> EncodeTiledMap(const TMapData& map, TTiledFormat format,
                                    std::string_view tilesImage);

} // namespace mapedit
