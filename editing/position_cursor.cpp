#include "editing/position_cursor.h"

#include "map/object_catalogue.h"

namespace mapedit {

namespace {

constexpr double LastViewX = (ViewColumns - 1) * CellSize; // 992
constexpr double LastViewY = (ViewRows - 1) * CellSize;    // 608

bool Held(TInputStates states, int state) {
    return (states & StateBit(state)) != 0;
}

} // namespace

void TPositionCur::Reset() {
    PosX = 1;
    PosY = 1;
    X = CellScreenPixel(PosX, 0);
    Y = CellScreenPixel(PosY, 0);
}

TCursorStep TPositionCur::Update(TInputStates states, TMapState& map) {
    Move(states);
    ScrollAtEdges(map);
    Clamp(map);
    map.SetCellPixel(PosX, PosY);
    TCursorStep step;
    if (Held(states, isButton2)) {
        step.Erased = map.EraseObject(PosX, PosY);
    }
    if (Held(states, isButton1)) {
        if (const TObjectKind* kind = FindObjectKindByText(Paste)) {
            step.Placed = map.PlaceObject(PosX, PosY, *kind);
        }
    }
    return step;
}

void TPositionCur::Move(TInputStates states) {
    // Opposite directions held together cancel out; the edges are looked at afterwards.
    if (Held(states, isLeft)) {
        X -= CellSize;
        --PosX;
    }
    if (Held(states, isRight)) {
        X += CellSize;
        ++PosX;
    }
    if (Held(states, isUp)) {
        Y -= CellSize;
        --PosY;
    }
    if (Held(states, isDown)) {
        Y += CellSize;
        ++PosY;
    }
}

void TPositionCur::ScrollAtEdges(TMapState& map) {
    // The cursor never leaves the view: pushed against an edge, the map moves under it. Past the
    // map's first or last cell nothing moves, and the clamps pull the offset back.
    if (X < 0) {
        map.ScrollView(-1, 0, PosX >= 1);
        X = 0;
    }
    if (X > LastViewX) {
        if (PosX <= map.MapWidth) {
            map.ScrollView(1, 0, true);
        }
        X = LastViewX;
    }
    if (Y < 0) {
        map.ScrollView(0, -1, PosY >= 1);
        Y = 0;
    }
    if (Y > LastViewY) {
        if (PosY <= map.MapHeight) {
            map.ScrollView(0, 1, true);
        }
        Y = LastViewY;
    }
}

void TPositionCur::Clamp(TMapState& map) {
    if (PosX < 1) {
        PosX = 1;
    }
    if (PosX > map.MapWidth) {
        PosX = map.MapWidth;
    }
    if (PosY < 1) {
        PosY = 1;
    }
    if (PosY > map.MapHeight) {
        PosY = map.MapHeight;
    }
    map.ClampScroll();
    // On a map narrower or lower than the view the cursor stays on the map's own cells.
    if (map.MapWidth < ViewColumns) {
        X = CellScreenPixel(PosX, map.ScrollMapX);
    }
    if (map.MapHeight < ViewRows) {
        Y = CellScreenPixel(PosY, map.ScrollMapY);
    }
}

} // namespace mapedit
