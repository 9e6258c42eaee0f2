/*
 * Moves a background layer diagonally; negative steps move it back.
 */
#include "sprites/editor_sprites.h"

namespace mapedit {

void TBack::Drift(int steps) {
    X = X + steps;
    Y = Y - steps;
}

} // namespace mapedit
