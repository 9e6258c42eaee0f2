#pragma once
#include "draw/map_pictures.h"
#include "map/map_files.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace mapedit {

// The whole map as the editor's map view shows it after a load: the backdrop colour, the ruler
// grid when asked for, and each object's map picture with the editor's transparency. Row by row
// at 32 pixels per cell; nothing is held but one tile per code.
class TMapPainter {
public:
    TMapPainter(const TMapData& map, bool grid);
    TMapPainter(const TMapPainter&) = delete;
    TMapPainter& operator=(const TMapPainter&) = delete;

    int Width() const { return m_map.Width * 32; }
    int Height() const { return m_map.Height * 32; }
    // Writes the Width() RGB565 pixels of map pixel row y.
    void PaintRow(int y, std::uint16_t* row);
    // Every RGB565 value the picture holds, in ascending order.
    std::vector<std::uint16_t> Colours();

private:
    const TCellTile& TileOf(std::uint16_t code);

    const TMapData& m_map;
    bool m_grid;
    TCellTile m_empty;
    // Built on first use: one per code 0..66 in m_tiles, one per other code met in m_unknown
    // (each shows its own number).
    std::vector<std::optional<TCellTile>> m_tiles;
    std::unordered_map<std::uint16_t, TCellTile> m_unknown;
};

// Draws the editor's marker of a cell whose code has no picture (a dashed outline with the code)
// over the tile.
void DrawNoPictureMarker(std::uint16_t code, TCellTile& tile);

} // namespace mapedit
