/*
 * Turns a rectangle of cells into screen pixels and draws it as four nested one-pixel outlines in
 * the colour of its kind. Outline does the cutting at the map view's edges.
 */
#include "app/region_frame.h"

#include "map/map_geometry.h"

#include <algorithm>

namespace mapedit {

namespace {

constexpr TColor SelectionColour = RGB(255, 230, 90);
constexpr TColor FillColour = RGB(90, 230, 120);
constexpr TColor EraseColour = RGB(255, 80, 70);
constexpr TColor ShadowColour = RGB(0, 0, 0);

// A one-pixel outline of [left, right) x [top, bottom), kept within the map view.
void Outline(TBackBuffer& buffer, int left, int top, int right, int bottom, std::uint16_t pixel) {
    // Each side is cut on its own, so a side beyond the view vanishes instead of being drawn along
    // the view's border. Such a side becomes a rectangle with its edges reversed or equal, which
    // FillRect has to take as empty.
    const auto fill = [&](int l, int t, int r, int b) {
        buffer.FillRect(
            {std::max(l, 0), std::max(t, 0), std::min(r, MapViewWidth), std::min(b, MapViewHeight)},
            pixel);
    };
    fill(left, top, right, top + 1);
    fill(left, bottom - 1, right, bottom);
    fill(left, top, left + 1, bottom);
    fill(right - 1, top, right, bottom);
}

} // namespace

void DrawRegionFrame(TBackBuffer& buffer, const TCellRect& rect, int scrollX, int scrollY,
                     TRegionFrameKind kind) {
    const TColor colour = kind == TRegionFrameKind::Selection ? SelectionColour
                          : kind == TRegionFrameKind::Fill    ? FillColour
                                                              : EraseColour;
    const int left = CellScreenPixel(rect.Left, scrollX);
    const int top = CellScreenPixel(rect.Top, scrollY);
    // Right and Bottom name the last cells inside, so the outer edge is where the next cell
    // starts: columns 3 to 5 make 3 * 32 = 96 pixels.
    const int right = CellScreenPixel(rect.Right + 1, scrollX);
    const int bottom = CellScreenPixel(rect.Bottom + 1, scrollY);
    if (right <= 0 || bottom <= 0 || left >= MapViewWidth || top >= MapViewHeight) {
        return;
    }
    // Two pixels of colour between dark lines, so the frame reads over any picture.
    const std::uint16_t shadow = ToRgb565(ShadowColour);
    const std::uint16_t ink = ToRgb565(colour);
    // The four outlines go inwards, so neighbouring cells stay untouched and a single 32-pixel
    // cell keeps 24 x 24 pixels of its picture clear.
    Outline(buffer, left, top, right, bottom, shadow);
    Outline(buffer, left + 1, top + 1, right - 1, bottom - 1, ink);
    Outline(buffer, left + 2, top + 2, right - 2, bottom - 2, ink);
    Outline(buffer, left + 3, top + 3, right - 3, bottom - 3, shadow);
}

} // namespace mapedit
