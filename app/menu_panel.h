#pragma once
#include "draw/canvas.h"

#include <array>
#include <string_view>

namespace mapedit {

constexpr int MenuPanelHeight = 89;
constexpr int MenuButtonWidth = 177;
constexpr int MenuButtonHeight = 22;

// One flat button of the menu panel.
struct TMenuButton {
    int Number; // SpeedButtonN
    int Left;
    int Top;
    std::string_view Caption;
};

// The eight buttons, in the order they are laid out: three columns, three rows.
extern const std::array<TMenuButton, 8> MenuButtons;

// The index into MenuButtons of the button under (x, y), or -1.
int MenuButtonAt(int x, int y);

// How a button looks this moment.
enum class TButtonLook { Plain, Hot, Pressed };

// Draws the panel across the top of the screen with its buttons and their captions.
void DrawMenuPanel(TBackBuffer& buffer, const std::array<TTextMask, 8>& captions,
                   const std::array<TButtonLook, 8>& looks);

// A raised (or, with sunken, a lowered) one-pixel bevel around a rectangle.
void DrawBevel(TBackBuffer& buffer, const TRect& rect, bool sunken);

// The face colour of panels and dialogs.
constexpr TColor clBtnFace = 0xC8D0D4; // red 212, green 208, blue 200
constexpr TColor clBtnShadow = clGray;
constexpr TColor clBtnHighlight = clWhite;

} // namespace mapedit
