#include "sprites/editor_sprites.h"

namespace mapedit {

void TBack::Advance(int) {
    if (m_backdrop) {
        m_backdrop->Y = m_backdrop->Y - 1;
        m_backdrop->X = m_backdrop->X + 1;
    }
}

} // namespace mapedit
