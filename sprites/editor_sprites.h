#pragma once
#include "sprites/sprite.h"

namespace mapedit {

// A map object standing in one cell; a still picture that knows its cell.
class TEditorObject : public TImageSprite {
public:
    int CellX = 0;
    int CellY = 0;
};

// A background layer of the scene (ruler grid, drifting backdrop, panel picture).
class TBack : public TBackgroundSprite {
public:
    // Moves this layer `steps` pixels right and as many up.
    void Drift(int steps);
};

// A palette slot: shows the icon of one code of the active tab's page.
class TMyItem : public TImageSprite {
public:
    explicit TMyItem(int slotNumber) : SlotNumber(slotNumber) {}
    int SlotNumber;
};

} // namespace mapedit
