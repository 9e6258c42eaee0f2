#pragma once
#include "map/map_grid.h"
#include "sprites/editor_sprites.h"
#include "sprites/picture_list.h"
#include "sprites/sprite.h"

#include <cstdint>
#include <string_view>

namespace mapedit {

constexpr int CellSize = 32;
constexpr int ViewColumns = 32;
constexpr int ViewRows = 20;

// The map being edited: the code of every cell and the sprite that shows it, the map's size,
// and how far the view is scrolled. Codes and sprites change together: an occupied cell with a
// code of 1..46 has its sprite at the cell's screen position; any other cell has none.
class TMapState {
public:
    TMapState(TSpriteEngine& engine, const TPictureList& dxImage)
        : m_engine(engine), m_dxImage(dxImage) {}
    TMapState(const TMapState&) = delete;
    TMapState& operator=(const TMapState&) = delete;

    TMapGrid<std::uint16_t> ScrMap;
    TMapGrid<TEditorObject*> MapObjects;
    int MapWidth = 0;
    int MapHeight = 0;
    int ScrollMapX = 0;
    int ScrollMapY = 0;
    int CellPixelX = 0;
    int CellPixelY = 0;

    // Map-pixel position of a cell; a column or row outside the grid leaves the old value.
    void SetCellPixel(int column, int row);

    // Destroys every object sprite at once and empties every cell of the whole grid; the size,
    // the scroll offsets and the cursor stay.
    void ClearMapGrid();

    // Creates the sprite of cell (column, row) at the cell's screen position with Z 1. The
    // caller has stored the cell's code already.
    TEditorObject* CreateCellObject(int column, int row, std::string_view pictureName);

    // Moves the sprite of every occupied cell of the current map by (dx, dy) pixels.
    void MoveObjects(double dx, double dy);

    // Destroys the sprites of the whole grid at once in row order, as the editor does when it
    // closes; codes stay.
    void DestroyAllObjects();

    const TPictureList& DXImage() const { return m_dxImage; }

private:
    TSpriteEngine& m_engine;
    const TPictureList& m_dxImage;
};

} // namespace mapedit
