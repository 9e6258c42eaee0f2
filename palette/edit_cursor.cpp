#include "palette/edit_cursor.h"

namespace mapedit {

// Tabs are 32 x 32 at x 128; slots 34 x 34 from their icon's corner, except that slots 11 and 22
// also take the gap to their left.
const TZone PanelZones[26] = {
    {1, 128, 160, 640, 672},  {2, 128, 160, 672, 704},  {3, 128, 160, 704, 736},
    {4, 128, 160, 736, 768},  {5, 224, 258, 656, 690},  {6, 288, 322, 656, 690},
    {7, 352, 386, 656, 690},  {8, 416, 450, 656, 690},  {9, 480, 514, 656, 690},
    {10, 544, 578, 656, 690}, {11, 608, 642, 656, 690}, {12, 672, 706, 656, 690},
    {13, 736, 770, 656, 690}, {14, 800, 834, 656, 690}, {15, 834, 898, 656, 690},
    {16, 224, 258, 720, 754}, {17, 288, 322, 720, 754}, {18, 352, 386, 720, 754},
    {19, 416, 450, 720, 754}, {20, 480, 514, 720, 754}, {21, 544, 578, 720, 754},
    {22, 608, 642, 720, 754}, {23, 672, 706, 720, 754}, {24, 736, 770, 720, 754},
    {25, 800, 834, 720, 754}, {26, 834, 898, 720, 754},
};

int ZoneAt(double x, double y) {
    int found = 0;
    for (const TZone& zone : PanelZones) {
        if (x > zone.Left && x < zone.Right && y > zone.Top && y < zone.Bottom) {
            found = zone.ButtonN;
        }
    }
    return found;
}

void TEditCursor::Advance(int) {
    ButtonN = 0;
    X = m_mouseX;
    Y = m_mouseY;
    ButtonN = ZoneAt(X, Y);
    Image = &m_pictures.Find(ButtonN > 0 ? "Cursor2" : "Cursor1");
}

} // namespace mapedit
