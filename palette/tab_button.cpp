#include "palette/tab_button.h"

#include <string>

namespace mapedit {

void TMyBut::Advance(int) {
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        TMyBut* button = m_buttons[i];
        if (!button) {
            continue;
        }
        const std::string name = "But" + std::to_string(i + 1) + (button->Active == 1 ? "A" : "P");
        button->Image = &m_pictures.Find(name);
    }
}

} // namespace mapedit
