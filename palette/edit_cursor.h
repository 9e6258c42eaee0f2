#pragma once
#include "palette/panel_layout.h"
#include "sprites/sprite.h"

namespace mapedit {

// The zone under a point, 0 for none.
int ZoneAt(double x, double y);

// The editor's own mouse pointer: follows the mouse every tick and finds the panel zone under
// it, lighting up over tabs and slots.
class TEditCursor : public TImageSprite {
public:
    explicit TEditCursor(const TPictureList& pictures) : m_pictures(pictures) {}

    // The zone found under the pointer in the last tick; a mouse press acts on it.
    int ButtonN = 0;

    // The tick's update: moves to the mouse and looks up the zone there.
    void Update(int mouseX, int mouseY);

private:
    const TPictureList& m_pictures;
};

} // namespace mapedit
