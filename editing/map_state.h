#pragma once
#include "draw/picture_list.h"
#include "editing/scene_z.h"
#include "map/map_grid.h"
#include "map/map_state.h"
#include "sprites/editor_sprites.h"
#include "sprites/sprite.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace mapedit {

struct TObjectKind;

// The map being edited: the code of every cell and the sprite that shows it, the map's size,
// and how far the view is scrolled. Codes and sprites change together: an occupied cell with a
// code of 1..46 has its sprite at the cell's screen position; any other cell has none. This is
// the one owner of that bookkeeping: a new map, a load, scrolling, placing and erasing all go
// through it.
class TMapState {
public:
    TMapState(TSpriteEngine& engine, const TPictureList& dxImage);
    ~TMapState();
    TMapState(const TMapState&) = delete;
    TMapState& operator=(const TMapState&) = delete;

    // --- the grids, read-only: every change goes through the operations below ---
    // The code of every cell of the whole grid.
    const TMapGrid<std::uint16_t>& ScrMap() const { return m_scrMap; }
    std::uint16_t Code(int column, int row) const { return m_scrMap(column, row); }
    // The sprite that shows a cell's object, nullptr for none.
    TEditorObject* MapObject(int column, int row) const { return m_mapObjects(column, row); }
    // Which picture a cell's object shows: Placed for an object placed by the cursor, Loaded for
    // one that came with a loaded map (and for every cell without an object).
    TCellPicture Picture(int column, int row) const { return m_pictures(column, row); }
    // Gives a cell a code and leaves its sprite as it is: a cell that holds a code without the
    // sprite that belongs to it, as the tests of the bookkeeping make one.
    void PutCode(int column, int row, std::uint16_t code) { m_scrMap(column, row) = code; }

    int MapWidth = 0;
    int MapHeight = 0;
    int ScrollMapX = 0;
    int ScrollMapY = 0;
    int CellPixelX = 0;
    int CellPixelY = 0;

    // Called after every change of a cell by PlaceObject, EraseObject or SetCell.
    std::function<void(const TCellChange&)> CellChanged;

    // --- whole maps ---
    // An empty map of the given size with the view at its top-left.
    void NewMap(int width, int height);
    // Makes `map` the current map: every cell of the whole grid is emptied, then the map's size,
    // codes, pictures and view offsets are taken and each cell with an object gets its sprite
    // at its screen position.
    void ReplaceMap(const TMapSnapshot& map);
    // The current map and view, as ReplaceMap takes them back.
    TMapSnapshot Snapshot() const;

    // --- cells ---
    // Puts an object of `kind` in an empty cell; false (and nothing changes) if the cell has a
    // code.
    bool PlaceObject(int column, int row, const TObjectKind& kind);
    // Empties a cell that has a code, its sprite killed; false if the cell was empty.
    bool EraseObject(int column, int row);
    // Gives a cell this code and an object with this picture (none for a code without an
    // object), its old sprite killed: what undo and redo do to a cell. The view stays.
    void SetCell(int column, int row, TCellContent content);
    TCellContent Cell(int column, int row) const {
        return {m_scrMap(column, row), m_pictures(column, row)};
    }
    // Cells of the current map whose code is not 0.
    int ObjectCount() const;

    // --- the view ---
    // Scrolls the view by whole cells; the object sprites move with it only when asked, as the
    // cursor asks at the edges of the map.
    void ScrollView(int columns, int rows, bool moveObjects);
    // Pulls the view offsets back onto the map; a map narrower or lower than the view does not
    // scroll on that axis.
    void ClampScroll();

    // --- the pieces the operations above are made of ---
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
    // Finds the object sprites on the screen for the engine's drawing by their cells, as long
    // as every sprite stands at its cell's place shifted by one common offset (scrolling moves
    // them all alike; a scroll that leaves them behind, at the map's edge, breaks the pattern
    // only for sprites created afterwards, and then the engine walks them all).
    class TObjectIndex : public TSpriteLayerIndex {
    public:
        explicit TObjectIndex(const TMapState& map) : m_map(map) {}
        std::optional<std::size_t> CollectOnScreen(std::vector<TSprite*>& out) const override;

    private:
        const TMapState& m_map;
    };

    // The sprite of a cell leaves the map (killed or destroyed by the caller).
    void ForgetObject(TEditorObject*& slot);

    TMapGrid<std::uint16_t> m_scrMap;
    TMapGrid<TEditorObject*> m_mapObjects;
    TMapGrid<TCellPicture> m_pictures;
    TSpriteEngine& m_engine;
    const TPictureList& m_dxImage;
    TObjectIndex m_objectIndex{*this};
    std::size_t m_objectSprites = 0; // the cells' sprites, all of them in MapObjects
    bool m_onCommonGrid = true;      // every one at its cell's place + (m_shiftX, m_shiftY)
    double m_shiftX = 0;
    double m_shiftY = 0;
};

} // namespace mapedit
