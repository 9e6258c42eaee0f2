#pragma once
#include "exchange/tiled_format.h"
#include "map/map_files.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mapedit {

// Reads a Tiled map (TMX or JSON) into the pair's form. Accepted: orthogonal and finite, cells of
// 32 x 32, 1..128 x 1..80 cells, exactly one layer and that a tile layer, every tile from the
// tileset "mapedit" (tile n - 1 is code n) with no flip or rotation bits, data as CSV or base64
// (plain, zlib, gzip or zstd). An external tileset is read relative to mapFolder and must lie
// inside it. Anything else fails with one line naming the problem and, where one is to blame,
// the cell (column, row counted from 1).
TResult<TMapData> DecodeTiledMap(std::string_view text, TTiledFormat format,
                                 const std::filesystem::path& mapFolder);

// The same for a file, whose name gives the format (.tmx, .tmj or .json).
TResult<TMapData> ReadTiledMap(const std::filesystem::path& file);

} // namespace mapedit
