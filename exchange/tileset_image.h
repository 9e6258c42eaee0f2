#pragma once
#include "draw/map_pictures.h"

#include <cstdint>
#include <optional>
#include <string>

namespace mapedit {

// Tile `code - 1` of the exchange tileset: the map picture of codes 1..46 on a transparent
// ground, and for 47..66, which have no picture, a plain tile showing the number.
TCellTile TilesetTile(int code);

// The tileset picture: 22 x 3 tiles of 32 x 32 in the editor's colours, its transparent pixels
// transparent (RGBA). Empty when memory runs out.
std::optional<std::string> EncodeTilesetPng();

} // namespace mapedit
