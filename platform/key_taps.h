#pragma once
#include "platform/input_states.h"

#include <cstdint>

namespace mapedit {

// The keys pressed since the last tick. The states are read from the keyboard once a tick, so a
// key pressed and let go between two ticks would otherwise never be seen: it counts as held for
// the next tick instead, acting once (one cell, one object).
class TKeyTaps {
public:
    // A key of these states went down at `timeMs`.
    void Press(TInputStates states, std::uint32_t timeMs) {
        // A press the last poll already saw as held has been counted.
        if (m_polled && timeMs <= m_lastPollMs) {
            states &= ~m_lastHeld;
        }
        m_pressed |= states;
    }
    // The states of this tick: those held now and those tapped since the last tick.
    TInputStates Take(TInputStates held, std::uint32_t nowMs) {
        const TInputStates states = held | m_pressed;
        m_pressed = 0;
        m_lastHeld = held;
        m_lastPollMs = nowMs;
        m_polled = true;
        return states;
    }
    void Clear() {
        m_pressed = 0;
        m_lastHeld = 0;
    }

private:
    TInputStates m_pressed = 0;
    TInputStates m_lastHeld = 0;
    std::uint32_t m_lastPollMs = 0;
    bool m_polled = false;
};

} // namespace mapedit
