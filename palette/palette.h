#pragma once
#include "palette/tab_button.h"
#include "sprites/editor_sprites.h"

#include <array>
#include <string>

namespace mapedit {

using TPaletteSlots = std::array<TMyItem*, 22>;

// Shows the icons of tab 1..3's page in the 22 slots.
void ShowPalettePage(int tab, const TPaletteSlots& slots, const TPictureList& itemList);

// What a mouse press does to the palette, judged by the zone under the pointer in the last
// tick: a tab press makes that tab active and shows its page (tab 4 keeps the icons); a slot
// press chooses the slot's code on every active tab of 1..3 in turn.
void PalettePress(int buttonN, const TTabButtons& tabs, const TPaletteSlots& slots,
                  std::string& paste, const TPictureList& itemList);

} // namespace mapedit
