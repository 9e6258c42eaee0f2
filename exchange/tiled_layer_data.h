#pragma once
// The data of a Tiled layer in its encodings: CSV, and base64 over plain bytes, zlib, gzip or
// zstd. Never unpacks more than a map of `cells` cells needs; a fault throws TImportError naming
// the layer.

#include "exchange/tiled_import.h"

#include <cstddef>
#include <string_view>

namespace mapedit::tiled {

TLayerTiles ParseCsv(std::string_view text, std::size_t cells, std::string_view layer);

// Base64 text, then `compression` ("", "zlib", "gzip" or "zstd"), then little-endian ids.
TLayerTiles DecodeBinaryData(std::string_view text, std::string_view compression, std::size_t cells,
                             std::string_view layer);

} // namespace mapedit::tiled
