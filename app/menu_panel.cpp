/*
 * Lays out the menu buttons, finds the one under a point and paints the panel. The position in
 * MenuButtons ties it together: MenuButtonAt returns it, and DrawMenuPanel uses it to pick each
 * button's caption and look, so the caller's arrays must follow the same order.
 */
#include "app/menu_panel.h"

namespace mapedit {

// Columns are 184 pixels apart and rows 24, which leaves gaps of 7 and 2 around buttons of 177 x
// 22. Number is not the index: the first entry has 3.
const std::array<TMenuButton, 8> MenuButtons = {{
    {3, 16, 8, "Новая карта 32х20"},
    {7, 16, 32, "Новая карта 64х40"},
    {8, 16, 56, "Новая карта 128х80"},
    {5, 200, 8, "Сохранить карту"},
    {6, 200, 32, "Сохранить карту как..."},
    {4, 200, 56, "Загрузить карту"},
    {1, 384, 8, "Продолжить"},
    {2, 384, 32, "Выход"},
}};

// Right and bottom edges are exclusive: the first column covers x from 16 to 192, and 193 is
// already in the gap.
int MenuButtonAt(int x, int y) {
    for (std::size_t i = 0; i < MenuButtons.size(); ++i) {
        const TMenuButton& b = MenuButtons[i];
        if (x >= b.Left && x < b.Left + MenuButtonWidth && y >= b.Top &&
            y < b.Top + MenuButtonHeight) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The dark edges are painted last and so own the top-right and bottom-left corners.
void DrawBevel(TBackBuffer& buffer, const TRect& r, bool sunken) {
    const std::uint16_t light = ToRgb565(sunken ? clBtnShadow : clBtnHighlight);
    const std::uint16_t dark = ToRgb565(sunken ? clBtnHighlight : clBtnShadow);
    buffer.FillRect({r.Left, r.Top, r.Right, r.Top + 1}, light);
    buffer.FillRect({r.Left, r.Top, r.Left + 1, r.Bottom}, light);
    buffer.FillRect({r.Left, r.Bottom - 1, r.Right, r.Bottom}, dark);
    buffer.FillRect({r.Right - 1, r.Top, r.Right, r.Bottom}, dark);
}

void DrawMenuPanel(TBackBuffer& buffer, const std::array<TTextMask, 8>& captions,
                   const std::array<TButtonLook, 8>& looks) {
    const TRect panel{0, 0, ScreenWidth, MenuPanelHeight};
    buffer.FillRect(panel, ToRgb565(clBtnFace));
    DrawBevel(buffer, panel, false);
    TCanvas canvas(buffer);
    canvas.FontColor = clNavy;
    for (std::size_t i = 0; i < MenuButtons.size(); ++i) {
        const TMenuButton& b = MenuButtons[i];
        const TRect rect{b.Left, b.Top, b.Left + MenuButtonWidth, b.Top + MenuButtonHeight};
        // Flat buttons show a frame only under the mouse, and sink while pressed.
        if (looks[i] != TButtonLook::Plain) {
            DrawBevel(buffer, rect, looks[i] == TButtonLook::Pressed);
        }
        // A pressed caption moves one pixel right and down, following the sunken bevel.
        const int shift = looks[i] == TButtonLook::Pressed ? 1 : 0;
        const TTextMask& caption = captions[i];
        canvas.DrawMask(b.Left + (MenuButtonWidth - caption.Width) / 2 + shift,
                        b.Top + (MenuButtonHeight - caption.Height) / 2 + shift, caption);
    }
}

} // namespace mapedit
