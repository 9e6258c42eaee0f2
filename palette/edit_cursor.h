#pragma once
#include "sprites/sprite.h"

namespace mapedit {

// A clickable zone of the tool panel: open on all four sides, so its edges belong to no zone.
struct TZone {
    int ButtonN;
    int Left;
    int Right;
    int Top;
    int Bottom;
};

// The 26 zones in the order they are tested: tabs 1..4, then slots 1..22.
extern const TZone PanelZones[26];

// The zone under a point, 0 for none.
int ZoneAt(double x, double y);

// The editor's own mouse pointer: follows the mouse every tick and finds the panel zone under
// it, lighting up over tabs and slots.
class TEditCursor : public TImageSprite {
public:
    TEditCursor(const int& mouseX, const int& mouseY, const TPictureList& pictures)
        : m_mouseX(mouseX), m_mouseY(mouseY), m_pictures(pictures) {}

    int ButtonN = 0;

    void Advance(int moveCount) override;

private:
    const int& m_mouseX;
    const int& m_mouseY;
    const TPictureList& m_pictures;
};

} // namespace mapedit
