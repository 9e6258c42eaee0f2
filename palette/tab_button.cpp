/*
 * Picks each tab button's picture by its place in the array and its Active flag, skipping null
 * entries.
 */
#include "palette/tab_button.h"

#include <string>

namespace mapedit {

void ShowTabPictures(const TTabButtons& buttons, const TPictureList& pictures) {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        TMyBut* button = buttons[i];
        if (!button) {
            continue;
        }
        // Index 0 gives But1A when active, else But1P.
        const std::string name = "But" + std::to_string(i + 1) + (button->Active == 1 ? "A" : "P");
        button->Image = &pictures.Find(name);
    }
}

} // namespace mapedit
