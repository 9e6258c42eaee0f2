// Prints the menu panel's buttons for the real-window tests, one per line:
//   LEFT TOP WIDTH HEIGHT CAPTION
// so that the scripts click where the editor draws them, from the one table that lays them out.
#include "app/menu_panel.h"

#include <cstdio>

int main() {
    for (const mapedit::TMenuButton& button : mapedit::MenuButtons) {
        std::printf("%d %d %d %d %.*s\n", button.Left, button.Top, mapedit::MenuButtonWidth,
                    mapedit::MenuButtonHeight, static_cast<int>(button.Caption.size()),
                    button.Caption.data());
    }
    return 0;
}
