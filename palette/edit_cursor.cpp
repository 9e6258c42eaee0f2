/*
 * Follows the mouse with the pointer sprite, finds the panel zone under it, keeps that number for
 * presses and picks the picture by it.
 */
#include "palette/edit_cursor.h"

namespace mapedit {

int ZoneAt(double x, double y) {
    int found = 0;
    for (const TZone& zone : PanelZones) {
        if (x > zone.Left && x < zone.Right && y > zone.Top && y < zone.Bottom) {
            found = zone.ButtonN;
        }
    }
    return found;
}

void TEditCursor::Update(int mouseX, int mouseY) {
    X = mouseX;
    Y = mouseY;
    ButtonN = ZoneAt(X, Y);
    Image = &m_pictures.Find(ButtonN > 0 ? "Cursor2" : "Cursor1");
}

} // namespace mapedit
