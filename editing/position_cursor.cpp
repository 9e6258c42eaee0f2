#include "editing/position_cursor.h"

#include "map/object_catalogue.h"

#include <algorithm>

namespace mapedit {

namespace {

constexpr double LastViewX = (ViewColumns - 1) * CellSize; // 992
constexpr double LastViewY = (ViewRows - 1) * CellSize;    // 608

} // namespace

void TPositionCur::Reset() {
    PosX = 1;
    PosY = 1;
    X = 0;
    Y = 0;
}

void TPositionCur::Advance(int) {
    Move();
    ScrollAtEdges();
    Clamp();
    m_map.SetCellPixel(PosX, PosY);
    if (Held(isButton2)) {
        Erase();
    }
    if (Held(isButton1)) {
        Place();
    }
}

void TPositionCur::Move() {
    // Opposite directions held together cancel out; the edges are looked at afterwards.
    if (Held(isLeft)) {
        X -= CellSize;
        --PosX;
    }
    if (Held(isRight)) {
        X += CellSize;
        ++PosX;
    }
    if (Held(isUp)) {
        Y -= CellSize;
        --PosY;
    }
    if (Held(isDown)) {
        Y += CellSize;
        ++PosY;
    }
}

void TPositionCur::ScrollAtEdges() {
    // The cursor never leaves the view: pushed against an edge, the map moves under it. Past the
    // map's first or last cell nothing moves, and the clamps pull the offset back.
    if (X < 0) {
        if (PosX >= 1) {
            m_map.MoveObjects(CellSize, 0);
        }
        X = 0;
        --m_map.ScrollMapX;
    }
    if (X > LastViewX) {
        if (PosX <= m_map.MapWidth) {
            m_map.MoveObjects(-CellSize, 0);
        }
        X = LastViewX;
        if (PosX <= m_map.MapWidth) {
            ++m_map.ScrollMapX;
        }
    }
    if (Y < 0) {
        if (PosY >= 1) {
            m_map.MoveObjects(0, CellSize);
        }
        Y = 0;
        --m_map.ScrollMapY;
    }
    if (Y > LastViewY) {
        if (PosY <= m_map.MapHeight) {
            m_map.MoveObjects(0, -CellSize);
        }
        Y = LastViewY;
        if (PosY <= m_map.MapHeight) {
            ++m_map.ScrollMapY;
        }
    }
}

void TPositionCur::Clamp() {
    if (PosX < 1) {
        PosX = 1;
    }
    if (PosX > m_map.MapWidth) {
        PosX = m_map.MapWidth;
    }
    if (PosY < 1) {
        PosY = 1;
    }
    if (PosY > m_map.MapHeight) {
        PosY = m_map.MapHeight;
    }
    if (m_map.ScrollMapX < 0) {
        m_map.ScrollMapX = 0;
    }
    if (m_map.ScrollMapX > m_map.MapWidth - ViewColumns) {
        m_map.ScrollMapX = m_map.MapWidth - ViewColumns;
    }
    if (m_map.ScrollMapY < 0) {
        m_map.ScrollMapY = 0;
    }
    if (m_map.ScrollMapY > m_map.MapHeight - ViewRows) {
        m_map.ScrollMapY = m_map.MapHeight - ViewRows;
    }
    // A map narrower or lower than the view does not scroll on that axis: the offset stays 0
    // and the cursor stays on the map's own cells.
    if (m_map.MapWidth < ViewColumns) {
        m_map.ScrollMapX = 0;
        X = (PosX - 1) * CellSize;
    }
    if (m_map.MapHeight < ViewRows) {
        m_map.ScrollMapY = 0;
        Y = (PosY - 1) * CellSize;
    }
}

void TPositionCur::Erase() {
    std::uint16_t& code = m_map.ScrMap(PosX, PosY);
    if (code == 0) {
        return;
    }
    TEditorObject*& object = m_map.MapObjects(PosX, PosY);
    if (object) {
        object->Kill();
        object = nullptr;
    }
    if (m_beep) {
        m_beep();
    }
    code = 0;
}

void TPositionCur::Place() {
    if (m_map.ScrMap(PosX, PosY) != 0) {
        return;
    }
    const TObjectKind* kind = FindObjectKindByText(Paste);
    if (!kind) {
        return;
    }
    m_map.ScrMap(PosX, PosY) = kind->Code;
    m_map.CreateCellObject(PosX, PosY, kind->PlacePicture);
}

} // namespace mapedit
