#pragma once

#include "canvas.h"

#include <string>

// A 5-pixel-high proportional font of our own for captions: Cyrillic and Latin capitals,
// digits and a little punctuation. Small letters are drawn as capitals.
namespace PixelFont {
inline constexpr int Height = 5;

// Width in pixels of a UTF-8 text, with one pixel between letters.
int TextWidth(const std::string& text);
// Draws the text with its top-left corner at (x, y). A character the font lacks is an
// error in the caller's text, so it aborts the run with a message.
void DrawText(Canvas& c, int x, int y, const std::string& text, Rgb color);
// Draws the text 'scale' times larger.
void DrawTextScaled(Canvas& c, int x, int y, const std::string& text, Rgb color, int scale);
} // namespace PixelFont
