#pragma once
#include <cstdint>

// The input states a tick reads, as plain bits: the cell cursor and the scene take them without
// knowing the platform that polls them.

namespace mapedit {

// The logical input states: bit i is state i. States 0..3 are the directions, 4..35 the
// buttons 1..32.
using TInputStates = std::uint64_t;
enum TInputState : int {
    isUp = 0,
    isDown = 1,
    isLeft = 2,
    isRight = 3,
    isButton1 = 4,
    isButton2 = 5,
    isButton3 = 6,
    isButton9 = 12,
    // Not one of the 36 logical states: on while either Ctrl key is held, so that the keys of
    // Ctrl+Z and the like neither place nor erase.
    isControlHeld = 40,
    // On while either Shift key is held: Shift with the arrows draws a selection, and neither
    // places nor erases.
    isShiftHeld = 41,
};
constexpr TInputStates StateBit(int state) {
    return TInputStates{1} << state;
}

} // namespace mapedit
