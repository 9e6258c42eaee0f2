#pragma once
#include "draw/back_buffer.h"
#include "draw/picture_list.h"
#include "map/map_geometry.h"
#include "map/map_grid.h"

#include <cstdint>
#include <optional>

// Sections: the map view's geometry - clicks and scrolling - colours - drawing over the view

namespace mapedit {

// ---------------------------------------------------------------------------------------------
// The map view's geometry

constexpr TRect MapViewRect{0, 0, MapViewWidth, MapViewHeight};

// What the map view shows in one frame, read from the editor when the view is drawn: the codes,
// the map's size, the scroll offsets and the cursor's cell.
struct TMapView {
    const TMapGrid<std::uint16_t>& ScrMap;
    int MapWidth = 0;
    int MapHeight = 0;
    int ScrollMapX = 0;
    int ScrollMapY = 0;
    int PosX = 1;
    int PosY = 1;
};

// ---------------------------------------------------------------------------------------------
// Clicks and scrolling

// The cell under screen pixel (x, y) of the normal map view, or none when the pixel lies
// outside the view or beyond the map's last column or row.
std::optional<TCell> MapViewCellAt(int mapWidth, int mapHeight, int scrollMapX, int scrollMapY,
                                   int x, int y);

struct TScroll {
    int ScrollMapX = 0;
    int ScrollMapY = 0;
    bool operator==(const TScroll&) const = default;
};

// The scroll offsets that put `cell` as near the middle of the view as the map's edges allow.
// An axis on which the map is no longer than the view does not scroll.
TScroll ScrollCentredOn(int mapWidth, int mapHeight, TCell cell);

// ---------------------------------------------------------------------------------------------
// Colours

// The colour the map view shows behind its objects: the main colour of the backdrop picture,
// its weave and drift left out.
std::uint16_t BackdropColour(const TPicture& backdrop);

// The colour of the screen area beside a map smaller than the view: the backdrop colour, much
// darker, without the grid.
std::uint16_t OutsideMapColour(std::uint16_t backdropColour);

// The frame that marks the normal view's part of the map in the overview, and the mark of the
// cursor's cell there.
constexpr std::uint16_t ViewFrameColour = ToRgb565(255, 255, 255);
constexpr std::uint16_t CursorMarkColour = ToRgb565(255, 64, 64);

// ---------------------------------------------------------------------------------------------
// Drawing over the normal view

// Fills the part of the map view beyond the map's last column and row with `colour`: a map
// narrower or lower than the view ends visibly there.
void DimOutsideMap(TBackBuffer& buffer, const TMapView& view, std::uint16_t colour);

// Draws the marker of every cell in the view whose code has no picture.
void DrawMapViewMarkers(TBackBuffer& buffer, const TMapView& view);

} // namespace mapedit
