/*
 * Fills the palette's slots with a tab's icons and turns a press on a zone number into either a
 * tab change or a new paste code, which later slot presses read from the tabs' Active flags.
 */
#include "palette/palette.h"

#include "map/object_catalogue.h"

namespace mapedit {

void ShowPalettePage(int tab, const TPaletteSlots& slots, const TPictureList& itemList) {
    for (int slot = 1; slot <= 22; ++slot) {
        slots[slot - 1]->Image = &itemList.Find(PaletteIconName(tab, slot));
    }
}

void PalettePress(int buttonN, const TTabButtons& tabs, const TPaletteSlots& slots,
                  std::string& paste, const TPictureList& itemList) {
    if (buttonN >= 1 && buttonN <= 4) {
        for (int tab = 1; tab <= 4; ++tab) {
            tabs[tab - 1]->Active = tab == buttonN ? 1 : 0;
        }
        if (buttonN <= 3) {
            ShowPalettePage(buttonN, slots, itemList);
        }
    }
    if (buttonN >= 5 && buttonN <= 26) {
        // Zone 5 becomes slot 1 and zone 26 slot 22, the range PaletteCode is called with.
        const int slot = buttonN - 4;
        // Independent tests: with more than one flag set the highest tab of 1..3 decides.
        for (int tab = 1; tab <= 3; ++tab) {
            if (tabs[tab - 1]->Active == 1) {
                paste = std::to_string(PaletteCode(tab, slot));
            }
        }
    }
}

} // namespace mapedit
