#pragma once
#include "sprites/sprite.h"

#include <array>

namespace mapedit {

// A palette tab button: its picture shows whether it is the selected tab.
class TMyBut : public TImageSprite {
public:
    // 1 while this tab is the selected one.
    std::uint8_t Active = 0;
};

using TTabButtons = std::array<TMyBut*, 4>;

// The tick's update of the tab buttons: each one's picture follows its Active flag of this
// tick, so a flag set between ticks shows in the next frame.
void ShowTabPictures(const TTabButtons& buttons, const TPictureList& pictures);

} // namespace mapedit
