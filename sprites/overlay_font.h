#pragma once
#include <cstdint>
#include <string_view>
// The status overlay's own bitmap face: 5 x 7 glyphs with descenders, ASCII only.
namespace mapedit {
constexpr int OverlayGlyphWidth = 5;     // ink columns
constexpr int OverlayGlyphAdvance = 6;   // pen advance per character
constexpr int OverlayGlyphHeight = 9;    // rows: 7 above the baseline + 2 descender rows
// Rows of the glyph for c, top row first; bit 4 is the leftmost column (bit (4 - x) for column x).
// Characters outside 32..126 get a visible replacement glyph (a hollow box).
const std::uint8_t* OverlayGlyph(char c);
// Width in pixels of text drawn with the face (advance × length, no trailing spacing trimmed).
int OverlayTextWidth(std::string_view text);
}
