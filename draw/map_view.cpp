/*
 * Converts between screen pixels and map cells for the scrolled map view, and derives the colours
 * and marks drawn around the objects. Cells count from 1 and scroll offsets from 0, so the first
 * column in view is the scroll offset plus 1. Hit testing and marker drawing apply this rule in
 * opposite directions.
 */
#include "draw/map_view.h"

#include "draw/cell_marker.h"

#include <algorithm>
#include <map>

namespace mapedit {

std::optional<TCell> MapViewCellAt(int mapWidth, int mapHeight, int scrollMapX, int scrollMapY,
                                   int x, int y) {
    // Tested before dividing, since integer division truncates towards zero: x = -5 would give 0
    // and pass for the first column.
    if (x < 0 || x >= MapViewWidth || y < 0 || y >= MapViewHeight) {
        return std::nullopt;
    }
    const TCell cell{x / CellSize + 1 + scrollMapX, y / CellSize + 1 + scrollMapY};
    if (cell.Column < 1 || cell.Column > mapWidth || cell.Row < 1 || cell.Row > mapHeight) {
        return std::nullopt;
    }
    return cell;
}

namespace {

// The offset that shows `index` (0-based) as near the middle of `viewCells` as the map's
// `mapCells` allow.
int CentredOffset(int mapCells, int viewCells, int index) {
    // Kept at 0 or above, as clamp needs a high bound not below its low one. With 50 map cells, 20
    // in view and index 45, last is 30 and 45 - 10 = 35 is cut to 30.
    const int last = std::max(0, mapCells - viewCells);
    return std::clamp(index - viewCells / 2, 0, last);
}

} // namespace

TScroll ScrollCentredOn(int mapWidth, int mapHeight, TCell cell) {
    return {CentredOffset(mapWidth, ViewColumns, cell.Column - 1),
            CentredOffset(mapHeight, ViewRows, cell.Row - 1)};
}

std::uint16_t BackdropColour(const TPicture& backdrop) {
    const std::uint16_t key = ToRgb565(backdrop.TransparentColor());
    std::map<std::uint16_t, int> counts;
    for (int y = 0; y < backdrop.Height(); ++y) {
        for (int x = 0; x < backdrop.Width(); ++x) {
            const std::uint16_t pixel = backdrop.Pixel(x, y);
            if (!backdrop.Transparent() || pixel != key) {
                ++counts[pixel];
            }
        }
    }
    std::uint16_t best = 0;
    int bestCount = 0;
    for (const auto& [pixel, count] : counts) {
        // The map iterates in ascending order and the test is strict, so a tie goes to the lowest
        // pixel value. If no pixel was counted, the result is 0.
        if (count > bestCount) {
            best = pixel;
            bestCount = count;
        }
    }
    return best;
}

std::uint16_t OutsideMapColour(std::uint16_t backdropColour) {
    // Two fifths of the backdrop's brightness: plainly darker, still of the same hue.
    const int r = ((backdropColour >> 11) & 0x1F) * 2 / 5;
    // Each field is scaled in its own range: white, with fields 31, 63 and 31, becomes 12, 25 and
    // 12.
    const int g = ((backdropColour >> 5) & 0x3F) * 2 / 5;
    const int b = (backdropColour & 0x1F) * 2 / 5;
    return static_cast<std::uint16_t>((r << 11) | (g << 5) | b);
}

void DimOutsideMap(TBackBuffer& buffer, const TMapView& view, std::uint16_t colour) {
    // The map's own cells end at these screen pixels; beyond them lies no cell.
    const int right = std::clamp((view.MapWidth - view.ScrollMapX) * CellSize, 0, MapViewWidth);
    const int bottom = std::clamp((view.MapHeight - view.ScrollMapY) * CellSize, 0, MapViewHeight);
    buffer.FillRect({right, 0, MapViewWidth, MapViewHeight}, colour);
    // Stops at right, where the first fill begins, so no pixel is filled twice.
    buffer.FillRect({0, bottom, right, MapViewHeight}, colour);
}

void DrawMapViewMarkers(TBackBuffer& buffer, const TMapView& view) {
    const int lastColumn = std::min(view.MapWidth, view.ScrollMapX + ViewColumns);
    const int lastRow = std::min(view.MapHeight, view.ScrollMapY + ViewRows);
    // Both loops are cut to the map's own cells, so ScrMap is not read outside them.
    for (int r = std::max(1, view.ScrollMapY + 1); r <= lastRow; ++r) {
        for (int c = std::max(1, view.ScrollMapX + 1); c <= lastColumn; ++c) {
            const std::uint16_t code = view.ScrMap(c, r);
            if (NeedsCellMarker(code)) {
                DrawCellMarker(buffer, code, (c - 1 - view.ScrollMapX) * CellSize,
                               (r - 1 - view.ScrollMapY) * CellSize, CellSize, MapViewRect);
            }
        }
    }
}

} // namespace mapedit
