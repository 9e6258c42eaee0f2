#include "map/map_state.h"

namespace mapedit {

void TMapState::SetCellPixel(int column, int row) {
    if (column >= 1 && column <= MaxMapWidth) {
        CellPixelX = (column - 1) * CellSize;
    }
    if (row >= 1 && row <= MaxMapHeight) {
        CellPixelY = (row - 1) * CellSize;
    }
}

void TMapState::ClearMapGrid() {
    for (int r = 1; r <= MaxMapHeight; ++r) {
        for (int c = 1; c <= MaxMapWidth; ++c) {
            if (ScrMap(c, r) != 0 && MapObjects(c, r)) {
                m_engine.Destroy(MapObjects(c, r));
            }
            ScrMap(c, r) = 0;
            MapObjects(c, r) = nullptr;
        }
    }
}

TEditorObject* TMapState::CreateCellObject(int column, int row, std::string_view pictureName) {
    // Look the picture up first: a failed lookup leaves no half-made sprite behind. The sprite
    // is given its Z 1 as it is created: nothing is drawn in between, and one insertion into
    // the drawing order is half the work of two when a whole map is loaded.
    const TPicture& picture = m_dxImage.Find(pictureName);
    TEditorObject* object = m_engine.CreateWithZ<TEditorObject>(1);
    MapObjects(column, row) = object;
    object->Image = &picture;
    object->Width = CellSize;
    object->Height = CellSize;
    object->CellX = column;
    object->CellY = row;
    object->X = static_cast<double>((column - 1) * CellSize - CellSize * ScrollMapX);
    object->Y = static_cast<double>((row - 1) * CellSize - CellSize * ScrollMapY);
    return object;
}

void TMapState::MoveObjects(double dx, double dy) {
    for (int r = 1; r <= MapHeight; ++r) {
        for (int c = 1; c <= MapWidth; ++c) {
            if (ScrMap(c, r) != 0) {
                if (TEditorObject* object = MapObjects(c, r)) {
                    object->X += dx;
                    object->Y += dy;
                }
            }
        }
    }
}

void TMapState::DestroyAllObjects() {
    for (int r = 1; r <= MaxMapHeight; ++r) {
        for (int c = 1; c <= MaxMapWidth; ++c) {
            if (ScrMap(c, r) != 0 && MapObjects(c, r)) {
                m_engine.Destroy(MapObjects(c, r));
                MapObjects(c, r) = nullptr;
            }
        }
    }
}

} // namespace mapedit
