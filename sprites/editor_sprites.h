#pragma once
#include "sprites/sprite.h"

namespace mapedit {

// A map object standing in one cell; a still picture that knows its cell.
class TEditorObject : public TImageSprite {
public:
    int CellX = 0;
    int CellY = 0;
};

// A background layer of the scene (ruler grid, drifting backdrop, panel picture). Whichever of
// them advances, it is the backdrop that drifts, so the backdrop moves three pixels a tick.
class TBack : public TBackgroundSprite {
public:
    explicit TBack(TBack* const& backdrop) : m_backdrop(backdrop) {}
    void Advance(int moveCount) override;

private:
    TBack* const& m_backdrop;
};

// A palette slot: shows the icon of one code of the active tab's page.
class TMyItem : public TImageSprite {
public:
    explicit TMyItem(int slotNumber) : SlotNumber(slotNumber) {}
    int SlotNumber;
};

} // namespace mapedit
