#pragma once
#include <cstdint>
#include <string_view>
// The status overlay's own bitmap face: 5 x 7 glyphs with descenders, ASCII only.
namespace mapedit {
constexpr int OverlayGlyphWidth = 5;   // ink columns
constexpr int OverlayGlyphAdvance = 6; // pen advance of the widest glyph
constexpr int OverlayGlyphHeight = 9;  // rows: 7 above the baseline + 2 descender rows
// Rows of the glyph for c, top row first; bit 4 is the leftmost column (bit (4 - x) for column x).
// Characters outside 32..126 get a visible replacement glyph (a hollow box).
const std::uint8_t* OverlayGlyph(char c);
// The face is drawn proportionally, so the long status lines fit the panel's text field: a
// glyph takes its inked columns plus one column of spacing; a space takes three.
// The first inked column of c's glyph (0 for a blank glyph).
int OverlayGlyphFirstColumn(char c);
// How far the pen moves after c.
int OverlayCharAdvance(char c);
// Width in pixels of text drawn with the face: the sum of its characters' advances.
int OverlayTextWidth(std::string_view text);
} // namespace mapedit
