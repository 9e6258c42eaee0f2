/*
 * Holds the edited map as parallel grids of codes, sprites and picture choices and changes them
 * together. Loading, placing and SetCell make their sprites in CreateCellObject, and a slot is
 * given up through ForgetObject, so m_objectSprites matches the filled slots. That count, the
 * common shift and its flag are what TObjectIndex reads when the engine asks for the sprites on
 * the screen. PlaceObject, EraseObject and SetCell report through CellChanged once the grids are
 * up to date; whole-map operations do not report.
 */
#include "editing/map_state.h"

#include "map/object_catalogue.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace mapedit {

TMapState::TMapState(TSpriteEngine& engine, const TPictureList& dxImage)
    : m_engine(engine), m_dxImage(dxImage) {
    // The engine gets the address of a member, so this object must stay where it is until the
    // destructor takes the index out again.
    m_engine.SetLayerIndex(MapObjectZ, &m_objectIndex);
}

TMapState::~TMapState() {
    // Without this the engine would keep a pointer into a destroyed object. The engine has to
    // outlive the map state for the call to work.
    m_engine.SetLayerIndex(MapObjectZ, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Whole maps

void TMapState::NewMap(int width, int height) {
    ScrollMapX = 0;
    ScrollMapY = 0;
    ClearMapGrid();
    MapHeight = height;
    MapWidth = width;
}

void TMapState::ReplaceMap(const TMapSnapshot& map) {
    // The offsets come before the sprites are made, because CreateCellObject works out each screen
    // position from them.
    ScrollMapX = map.ScrollMapX;
    ScrollMapY = map.ScrollMapY;
    ClearMapGrid();
    MapWidth = map.Width;
    MapHeight = map.Height;
    // Row by row, as the file holds them: among equal Z the sprite created last is drawn first.
    for (int r = 1; r <= MapHeight; ++r) {
        for (int c = 1; c <= MapWidth; ++c) {
            const std::uint16_t code = map.Codes(c, r);
            m_scrMap(c, r) = code;
            // A code without a catalogue entry stays in the grid but gets no sprite, and its
            // picture stays Loaded, as ClearMapGrid left it.
            if (const TObjectKind* kind = FindObjectKind(code)) {
                const bool placed = map.Pictures(c, r) == TCellPicture::Placed;
                m_pictures(c, r) = placed ? TCellPicture::Placed : TCellPicture::Loaded;
                CreateCellObject(c, r, placed ? kind->PlacePicture : kind->MapPicture);
            }
        }
    }
    // Leaves the cell pixel on the map's bottom-right cell.
    SetCellPixel(MapWidth, MapHeight);
}

TMapSnapshot TMapState::Snapshot() const {
    TMapSnapshot map;
    map.Width = MapWidth;
    map.Height = MapHeight;
    for (int r = 1; r <= MapHeight; ++r) {
        for (int c = 1; c <= MapWidth; ++c) {
            map.Codes(c, r) = m_scrMap(c, r);
            map.Pictures(c, r) = m_pictures(c, r);
        }
    }
    map.ScrollMapX = ScrollMapX;
    map.ScrollMapY = ScrollMapY;
    return map;
}

// ---------------------------------------------------------------------------------------------
// Cells

bool TMapState::PlaceObject(int column, int row, const TObjectKind& kind) {
    // The code decides, not the sprite: a cell whose code has no sprite is still occupied and
    // refuses the object.
    if (m_scrMap(column, row) != 0) {
        return false;
    }
    m_scrMap(column, row) = kind.Code;
    CreateCellObject(column, row, kind.PlacePicture);
    m_pictures(column, row) = TCellPicture::Placed;
    if (CellChanged) {
        // Sent last, so that a handler reading the map already sees the new cell.
        CellChanged({column, row, 0, kind.Code, TCellPicture::Loaded, TCellPicture::Placed});
    }
    return true;
}

bool TMapState::EraseObject(int column, int row) {
    std::uint16_t& code = m_scrMap(column, row);
    if (code == 0) {
        return false;
    }
    TEditorObject*& object = m_mapObjects(column, row);
    // A code without a catalogue entry has no sprite to kill, but the cell is still emptied and
    // reported.
    if (object) {
        object->Kill();
        ForgetObject(object);
    }
    // `code` refers into the grid, so its value is copied before the cell is emptied; otherwise
    // the report would give 0 as the old code.
    const std::uint16_t old = code;
    const TCellPicture oldPicture = m_pictures(column, row);
    code = 0;
    m_pictures(column, row) = TCellPicture::Loaded;
    if (CellChanged) {
        CellChanged({column, row, old, 0, oldPicture, TCellPicture::Loaded});
    }
    return true;
}

void TMapState::SetCell(int column, int row, TCellContent content) {
    // Taken by value before anything changes, for the report at the end.
    const TCellContent old = Cell(column, row);
    if (TEditorObject*& object = m_mapObjects(column, row)) {
        object->Kill();
        ForgetObject(object);
    }
    m_scrMap(column, row) = content.Code;
    // Loaded is the default that a code without a sprite keeps, whatever content.Picture says. The
    // report therefore reads the grid and not `content`.
    m_pictures(column, row) = TCellPicture::Loaded;
    if (const TObjectKind* kind = FindObjectKind(content.Code)) {
        const bool placed = content.Picture == TCellPicture::Placed;
        CreateCellObject(column, row, placed ? kind->PlacePicture : kind->MapPicture);
        m_pictures(column, row) = content.Picture;
    }
    if (CellChanged) {
        CellChanged({column, row, old.Code, content.Code, old.Picture, m_pictures(column, row)});
    }
}

int TMapState::ObjectCount() const {
    int count = 0;
    for (int r = 1; r <= MapHeight; ++r) {
        for (int c = 1; c <= MapWidth; ++c) {
            // Counts codes, so a cell without a sprite counts too.
            count += m_scrMap(c, r) != 0 ? 1 : 0;
        }
    }
    return count;
}

// ---------------------------------------------------------------------------------------------
// The view

void TMapState::ScrollView(int columns, int rows, bool moveObjects) {
    if (moveObjects) {
        // Sprites move against the scroll: one column to the right moves them by -CellSize.
        // Sprites created later with the new offset then line up with the moved ones.
        MoveObjects(-CellSize * columns, -CellSize * rows);
    }
    ScrollMapX += columns;
    ScrollMapY += rows;
}

void TMapState::ClampScroll() {
    ScrollMapX = std::max(ScrollMapX, 0);
    ScrollMapX = std::min(ScrollMapX, MapWidth - ViewColumns);
    ScrollMapY = std::max(ScrollMapY, 0);
    ScrollMapY = std::min(ScrollMapY, MapHeight - ViewRows);
    // On a map narrower than the view, MapWidth - ViewColumns is negative and the min above has
    // made the offset negative, so it is set back to 0.
    if (MapWidth < ViewColumns) {
        ScrollMapX = 0;
    }
    if (MapHeight < ViewRows) {
        ScrollMapY = 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Pieces

void TMapState::SetCellPixel(int column, int row) {
    if (column >= 1 && column <= MaxMapWidth) {
        CellPixelX = (column - 1) * CellSize;
    }
    if (row >= 1 && row <= MaxMapHeight) {
        CellPixelY = (row - 1) * CellSize;
    }
}

void TMapState::ClearMapGrid() {
    // Runs over the whole grid, not the current size, so cells outside that size are cleared too.
    // Afterwards no slot is filled and the sprite count is 0.
    for (int r = 1; r <= MaxMapHeight; ++r) {
        for (int c = 1; c <= MaxMapWidth; ++c) {
            if (m_scrMap(c, r) != 0 && m_mapObjects(c, r)) {
                m_engine.Destroy(m_mapObjects(c, r));
            }
            // A sprite of an empty cell is let go but stays in the engine; it is no longer
            // counted, so drawing walks the objects to find it.
            if (m_mapObjects(c, r)) {
                ForgetObject(m_mapObjects(c, r));
            }
            m_scrMap(c, r) = 0;
            m_pictures(c, r) = TCellPicture::Loaded;
        }
    }
}

TEditorObject* TMapState::CreateCellObject(int column, int row, std::string_view pictureName) {
    // Look the picture up first: a failed lookup leaves no half-made sprite behind. The sprite
    // is given its Z 1 as it is created: nothing is drawn in between, and one insertion into
    // the drawing order is half the work of two when a whole map is loaded.
    const TPicture& picture = m_dxImage.Find(pictureName);
    TEditorObject* object = m_engine.CreateWithZ<TEditorObject>(MapObjectZ);
    if (m_mapObjects(column, row)) {
        // The cell's old sprite is let go, as ClearMapGrid lets go of those of empty cells.
        ForgetObject(m_mapObjects(column, row));
    }
    m_mapObjects(column, row) = object;
    // The sprite keeps only the picture's address, so the picture has to outlive it.
    object->Image = &picture;
    object->Width = CellSize;
    object->Height = CellSize;
    object->CellX = column;
    object->CellY = row;
    object->X = static_cast<double>(CellScreenPixel(column, ScrollMapX));
    object->Y = static_cast<double>(CellScreenPixel(row, ScrollMapY));
    // The shift is the distance from the cell's unscrolled place: column 3 drawn at X = CellSize
    // gives CellSize - 2 * CellSize = -CellSize.
    const double shiftX = object->X - (column - 1) * CellSize;
    const double shiftY = object->Y - (row - 1) * CellSize;
    // The first sprite sets the common shift. Once the flag is false, only this branch makes it
    // true again, after the count has fallen to 0.
    if (m_objectSprites == 0) {
        m_onCommonGrid = true;
        m_shiftX = shiftX;
        m_shiftY = shiftY;
    } else if (shiftX != m_shiftX || shiftY != m_shiftY) {
        m_onCommonGrid = false;
    }
    ++m_objectSprites;
    return object;
}

// The slot must hold a sprite: the count is unsigned, and each call takes one off.
void TMapState::ForgetObject(TEditorObject*& slot) {
    slot = nullptr;
    --m_objectSprites;
}

std::optional<std::size_t>
TMapState::TObjectIndex::CollectOnScreen(std::vector<TSprite*>& out) const {
    const TMapState& map = m_map;
    if (!map.m_onCommonGrid) {
        return std::nullopt;
    }
    // Cell c's sprite covers [(c - 1) * CellSize + shift, + CellSize); one cell more on each
    // side keeps rounding out of the question (the engine checks each sprite's bounds anyway).
    const auto firstLast = [](double shift, int screen, int cells) {
        // With a shift of -2 * CellSize this gives 2, one cell before cell 3, which stands at
        // pixel 0.
        const int first = static_cast<int>(std::floor(-shift / CellSize));
        const int last = static_cast<int>(std::floor((screen - shift) / CellSize)) + 2;
        // The uneven limits make an empty range when the grid lies wholly off the screen: first
        // can reach cells + 1 and last can fall to 0.
        return std::pair{std::clamp(first, 1, cells + 1), std::clamp(last, 0, cells)};
    };
    const auto [firstColumn, lastColumn] = firstLast(map.m_shiftX, ScreenWidth, MaxMapWidth);
    const auto [firstRow, lastRow] = firstLast(map.m_shiftY, ScreenHeight, MaxMapHeight);
    for (int r = firstRow; r <= lastRow; ++r) {
        for (int c = firstColumn; c <= lastColumn; ++c) {
            if (TEditorObject* object = map.m_mapObjects(c, r)) {
                out.push_back(object);
            }
        }
    }
    // The count of all sprites held in slots, not just those collected, so that a sprite let go
    // but still in the engine can be noticed.
    return map.m_objectSprites;
}

void TMapState::MoveObjects(double dx, double dy) {
    std::size_t moved = 0;
    for (int r = 1; r <= MapHeight; ++r) {
        for (int c = 1; c <= MapWidth; ++c) {
            if (m_scrMap(c, r) != 0) {
                if (TEditorObject* object = m_mapObjects(c, r)) {
                    object->X += dx;
                    object->Y += dy;
                    ++moved;
                }
            }
        }
    }
    // The shift follows the sprites, so CollectOnScreen still finds them by cell. With no sprites
    // its value does not matter, as the next one created sets it.
    m_shiftX += dx;
    m_shiftY += dy;
    // A sprite outside the current map's size would have stayed behind.
    if (moved != m_objectSprites) {
        m_onCommonGrid = false;
    }
}

void TMapState::DestroyAllObjects() {
    for (int r = 1; r <= MaxMapHeight; ++r) {
        for (int c = 1; c <= MaxMapWidth; ++c) {
            // A sprite in a cell with code 0 is passed over and stays in its slot, still counted.
            if (m_scrMap(c, r) != 0 && m_mapObjects(c, r)) {
                m_engine.Destroy(m_mapObjects(c, r));
                ForgetObject(m_mapObjects(c, r));
            }
        }
    }
}

} // namespace mapedit
