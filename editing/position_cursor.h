#pragma once
#include "map/map_state.h"
#include "platform/platform.h"

#include <functional>
#include <string>

namespace mapedit {

// The keyboard cell cursor: moves one cell per tick for each held direction, scrolls the view
// when pushed past its edge, then erases and places objects in its cell.
class TPositionCur : public TImageSprite {
public:
    TPositionCur(TMapState& map, const TInputStates& states, std::function<void()> beep)
        : m_map(map), m_states(states), m_beep(std::move(beep)) {}

    int PosX = 0;
    int PosY = 0;
    // The code to place, as decimal text; set by the palette.
    std::string Paste;

    void Advance(int moveCount) override;

    // Puts the cursor on cell (1, 1) at the top-left of the view.
    void Reset();

private:
    bool Held(int state) const { return (m_states & StateBit(state)) != 0; }
    void Move();
    void ScrollAtEdges();
    void Clamp();
    void Erase();
    void Place();

    TMapState& m_map;
    const TInputStates& m_states;
    std::function<void()> m_beep;
};

} // namespace mapedit
