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

// How text is set in the face: proportionally as the overlay sets it, or every glyph in a cell
// of OverlayGlyphAdvance columns from its first column on; each face pixel Scale x Scale.
struct TOverlayTextLayout {
    bool Proportional = true;
    int Scale = 1;
};

// The one drawer of the face's text: calls ink(x, y) for every pixel that `text` inks with its
// top-left corner at (0, 0), glyph by glyph, each pixel once.
template <typename F>
void ForEachOverlayTextPixel(std::string_view text, TOverlayTextLayout layout, F&& ink) {
    const int scale = layout.Scale;
    int pen = 0;
    for (const char c : text) {
        const std::uint8_t* rows = OverlayGlyph(c);
        const int first = layout.Proportional ? OverlayGlyphFirstColumn(c) : 0;
        for (int row = 0; row < OverlayGlyphHeight; ++row) {
            for (int column = first; column < OverlayGlyphWidth; ++column) {
                if ((rows[row] >> (OverlayGlyphWidth - 1 - column)) & 1) {
                    for (int k = 0; k < scale * scale; ++k) {
                        ink(pen + (column - first) * scale + k % scale, row * scale + k / scale);
                    }
                }
            }
        }
        pen += (layout.Proportional ? OverlayCharAdvance(c) : OverlayGlyphAdvance) * scale;
    }
}
} // namespace mapedit
