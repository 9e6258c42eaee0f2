/*
 * Renders a map to RGB565 one pixel row at a time from cached 32 x 32 tiles. The constructor
 * prepares an empty tile, and each code's tile starts as a copy of it before a picture or marker
 * goes on top. PaintRow and Colours both fetch tiles through TileOf, so either may be called first
 * and leaves its tiles cached for the other.
 */
#include "draw/map_painter.h"

#include "draw/cell_marker.h"
#include "map/object_catalogue.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace mapedit {

namespace {

constexpr std::size_t KnownCodes = LastPaletteCode + 1;

} // namespace

void DrawNoPictureMarker(std::uint16_t code, TCellTile& tile) {
    const std::vector<TMarkerInk> mask = CellMarkerMask(code, 32);
    for (std::size_t i = 0; i < tile.Pixels.size(); ++i) {
        if (mask[i] == TMarkerInk::Line) {
            tile.Pixels[i] = MarkerLineColour;
        } else if (mask[i] == TMarkerInk::Digit) {
            tile.Pixels[i] = MarkerDigitColour;
        }
    }
}

// The map is held by reference, so it must outlive the painter.
TMapPainter::TMapPainter(const TMapData& map, bool grid)
    : m_map(map), m_grid(grid), m_tiles(KnownCodes + 1) {
    assert(map.Codes.size() == static_cast<std::size_t>(map.Width) * map.Height &&
           "codes do not match the map size");
    m_empty.Pixels.fill(BackdropColour());
    if (m_grid) {
        // The grid goes in before any tile is copied from m_empty, so object pictures are drawn
        // over it.
        DrawPictureInTile(RulerPicture(), m_empty);
    }
    m_empty.Drawn.fill(true);
}

const TCellTile& TMapPainter::TileOf(std::uint16_t code) {
    if (code > LastPaletteCode) {
        auto [found, inserted] = m_unknown.try_emplace(code, m_empty);
        if (inserted) {
            DrawNoPictureMarker(code, found->second);
        }
        // Later insertions leave this reference valid, because a rehash of unordered_map does not
        // move its elements.
        return found->second;
    }
    const std::size_t slot = std::min<std::size_t>(code, KnownCodes);
    std::optional<TCellTile>& tile = m_tiles[slot];
    if (!tile) {
        tile = m_empty;
        if (const TPicture* picture = MapPictureOf(code)) {
            DrawPictureInTile(*picture, *tile);
        } else if (code != 0) {
            // Code 0 gets no marker and stays a copy of the empty tile.
            DrawNoPictureMarker(code, *tile);
        }
    }
    return *tile;
}

void TMapPainter::PaintRow(int y, std::uint16_t* row) {
    // For y = 70, mapRow is 3 and tileRow is 6 * 32 = 192, the start of the tile's seventh row.
    const int mapRow = y / 32 + 1;
    const std::size_t tileRow = static_cast<std::size_t>(y % 32) * 32;
    for (int column = 1; column <= m_map.Width; ++column) {
        const TCellTile& tile = TileOf(m_map.Code(column, mapRow));
        std::memcpy(row + static_cast<std::size_t>(column - 1) * 32, tile.Pixels.data() + tileRow,
                    32 * sizeof(std::uint16_t));
    }
}

std::vector<std::uint16_t> TMapPainter::Colours() {
    std::vector<bool> seen(65536);
    std::vector<bool> codeSeen(KnownCodes + 1);
    for (const std::uint16_t code : m_map.Codes) {
        const std::size_t slot = std::min<std::size_t>(code, KnownCodes);
        if (!codeSeen[slot]) {
            codeSeen[slot] = true;
            for (const std::uint16_t pixel : TileOf(code).Pixels) {
                seen[pixel] = true;
            }
        }
    }
    std::vector<std::uint16_t> colours;
    // A 16-bit counter would wrap after 65535 and never end the loop.
    for (std::size_t pixel = 0; pixel < seen.size(); ++pixel) {
        if (seen[pixel]) {
            colours.push_back(static_cast<std::uint16_t>(pixel));
        }
    }
    return colours;
}

} // namespace mapedit
