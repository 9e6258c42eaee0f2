#pragma once
#include "map/object_catalogue.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace mapedit {

// The shape of a map in Tiled: one tile layer "Map0" and one tileset "mapedit" whose tile n - 1
// is the map picture of code n, so that with firstgid 1 a cell's global tile id is its code.
enum class TTiledFormat { Tmx, Json };

inline constexpr std::string_view TiledLayerName = "Map0";
inline constexpr std::string_view TiledTilesetName = "mapedit";
constexpr int TiledTileSize = 32;
constexpr int TilesetTileCount = LastPaletteCode;
constexpr int TilesetColumns = 22; // a row per palette tab
constexpr int TilesetRows = (TilesetTileCount + TilesetColumns - 1) / TilesetColumns;

// The format a file name asks for: ".tmx" is TMX; ".tmj" and ".json" are Tiled's JSON.
std::optional<TTiledFormat> TiledFormatOf(const std::filesystem::path& file);

// The tileset picture written beside an exported map: "level.tmx" -> "level.tiles.png".
std::filesystem::path TilesImagePath(const std::filesystem::path& mapFile);

} // namespace mapedit
