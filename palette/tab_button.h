#pragma once
#include "sprites/sprite.h"

#include <array>

namespace mapedit {

class TMyBut;
using TTabButtons = std::array<TMyBut*, 4>;

// A palette tab button. Each one's update refreshes the pictures of all four, so they always
// follow the flags of the current tick.
class TMyBut : public TImageSprite {
public:
    TMyBut(const TTabButtons& buttons, const TPictureList& pictures)
        : m_buttons(buttons), m_pictures(pictures) {}

    // 1 while this tab is the selected one.
    std::uint8_t Active = 0;

    void Advance(int moveCount) override;

private:
    const TTabButtons& m_buttons;
    const TPictureList& m_pictures;
};

} // namespace mapedit
