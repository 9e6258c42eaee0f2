#pragma once

// The geometry every layer shares: how big a cell is on the screen and how many of them the
// normal map view shows. Plain numbers, so that the model, the map drawing and the editor agree
// on them without the model knowing anything of pixels or sprites.

namespace mapedit {

constexpr int CellSize = 32;
constexpr int ViewColumns = 32;
constexpr int ViewRows = 20;

// The map view is the top of the screen, ViewColumns x ViewRows cells of CellSize pixels.
constexpr int MapViewWidth = ViewColumns * CellSize;
constexpr int MapViewHeight = ViewRows * CellSize;

// Where the view shows a cell along one axis: the screen pixel of the cell's left (or top) edge
// with the view scrolled by `scroll` cells. The cell cursor, the map's sprites and a click in
// the view all go by it.
constexpr int CellScreenPixel(int cell, int scroll) {
    return (cell - 1 - scroll) * CellSize;
}

// A cell of the map, column and row counted from 1.
struct TCell {
    int Column = 0;
    int Row = 0;
    bool operator==(const TCell&) const = default;
};

} // namespace mapedit
