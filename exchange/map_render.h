#pragma once
#include "draw/map_painter.h"
#include "map/map_files.h"

#include <optional>
#include <string>

namespace mapedit {

constexpr int MinRenderScale = 1;
constexpr int MaxRenderScale = 4;

// The map as a PNG file's bytes, every cell scale x scale pixels per map pixel (nearest
// neighbour), in the colours the editor's screen shows. Empty when memory runs out.
std::optional<std::string> RenderMapPng(const TMapData& map, bool grid, int scale);

} // namespace mapedit
