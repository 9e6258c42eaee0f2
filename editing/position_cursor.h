#pragma once
#include "editing/map_state.h"
#include "platform/input_states.h"

#include <string>

namespace mapedit {

// What one tick of the cell cursor did to the map.
struct TCursorStep {
    bool Erased = false; // an object was erased (the editor beeps)
    bool Placed = false; // an object was placed
};

// The keyboard cell cursor: moves one cell per tick for each held direction, scrolls the view
// when pushed past its edge, then erases and places objects in its cell.
class TPositionCur : public TImageSprite {
public:
    int PosX = 0;
    int PosY = 0;
    // The code to place, as decimal text; set by the palette.
    std::string Paste;

    // The tick's update: reads the held input states and changes the map through its owner.
    TCursorStep Update(TInputStates states, TMapState& map);

    // Puts the cursor on cell (1, 1) at the top-left of the view.
    void Reset();

private:
    void Move(TInputStates states);
    void ScrollAtEdges(TMapState& map);
    void Clamp(TMapState& map);
};

} // namespace mapedit
