/*
 * Measures and paints UTF-8 captions from a constant table of letter patterns. Text is first
 * decoded into code points, then each one is folded to its capital and looked up in the table.
 * Measuring and drawing share these steps and the same one-pixel gap, so a measured width matches
 * what is drawn. No state is kept between calls, so they may come in any order. A character
 * without a pattern ends the process, whether it is met while measuring or drawing.
 */
#include "pixel_font.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// One letter: 5 rows of equal width, 'X' marks an ink pixel.
struct Glyph {
    char32_t Code;
    // The first row sets the width of the letter, so the other four must be at least as long, or
    // drawing would read past their ends. The count of rows must agree with PixelFont::Height,
    // which bounds the drawing loop.
    const char* Rows[5];
};

// Entries are found by code, not by position, so their order is free. Cyrillic and Latin letters
// that look alike still need an entry each, because their code points differ. No small letters are
// needed, as lookup folds them first. The space is two blank columns, which with the gaps on both
// sides leaves four between words.
const Glyph Glyphs[] = {
    // Cyrillic capitals
    {U'А', {".X.", "X.X", "XXX", "X.X", "X.X"}},
    {U'Б', {"XXX", "X..", "XXX", "X.X", "XXX"}},
    {U'В', {"XX.", "X.X", "XX.", "X.X", "XX."}},
    {U'Г', {"XXX", "X..", "X..", "X..", "X.."}},
    {U'Д', {".XXX", ".X.X", ".X.X", "XXXX", "X..X"}},
    {U'Е', {"XXX", "X..", "XX.", "X..", "XXX"}},
    {U'Ё', {"XXX", "X..", "XX.", "X..", "XXX"}},
    {U'Ж', {"X.X.X", "X.X.X", ".XXX.", "X.X.X", "X.X.X"}},
    {U'З', {"XX.", "..X", ".X.", "..X", "XX."}},
    {U'И', {"X..X", "X..X", "X.XX", "XX.X", "X..X"}},
    {U'Й', {".XX.", "X..X", "X.XX", "XX.X", "X..X"}},
    {U'К', {"X.X", "X.X", "XX.", "X.X", "X.X"}},
    {U'Л', {".XX", "X.X", "X.X", "X.X", "X.X"}},
    {U'М', {"X...X", "XX.XX", "X.X.X", "X...X", "X...X"}},
    {U'Н', {"X.X", "X.X", "XXX", "X.X", "X.X"}},
    {U'О', {".X.", "X.X", "X.X", "X.X", ".X."}},
    {U'П', {"XXX", "X.X", "X.X", "X.X", "X.X"}},
    {U'Р', {"XX.", "X.X", "XX.", "X..", "X.."}},
    {U'С', {".XX", "X..", "X..", "X..", ".XX"}},
    {U'Т', {"XXX", ".X.", ".X.", ".X.", ".X."}},
    {U'У', {"X.X", "X.X", ".XX", "..X", "XX."}},
    {U'Ф', {".XXX.", "X.X.X", "X.X.X", ".XXX.", "..X.."}},
    {U'Х', {"X.X", "X.X", ".X.", "X.X", "X.X"}},
    {U'Ц', {"X.X.", "X.X.", "X.X.", "X.X.", "XXXX"}},
    {U'Ч', {"X.X", "X.X", ".XX", "..X", "..X"}},
    {U'Ш', {"X.X.X", "X.X.X", "X.X.X", "X.X.X", "XXXXX"}},
    {U'Щ', {"X.X.X", "X.X.X", "X.X.X", "XXXXX", "....X"}},
    {U'Ъ', {"XX..", ".X..", ".XX.", ".X.X", ".XX."}},
    {U'Ы', {"X...X", "X...X", "XX..X", "X.X.X", "XX..X"}},
    {U'Ь', {"X..", "X..", "XX.", "X.X", "XX."}},
    {U'Э', {"XX.", "..X", ".XX", "..X", "XX."}},
    {U'Ю', {"X..X.", "X.X.X", "XXX.X", "X.X.X", "X..X."}},
    {U'Я', {".XX", "X.X", ".XX", "X.X", "X.X"}},
    // Latin capitals
    {U'A', {".X.", "X.X", "XXX", "X.X", "X.X"}},
    {U'B', {"XX.", "X.X", "XX.", "X.X", "XX."}},
    {U'C', {".XX", "X..", "X..", "X..", ".XX"}},
    {U'D', {"XX.", "X.X", "X.X", "X.X", "XX."}},
    {U'E', {"XXX", "X..", "XX.", "X..", "XXX"}},
    {U'F', {"XXX", "X..", "XX.", "X..", "X.."}},
    {U'G', {".XX", "X..", "X.X", "X.X", ".XX"}},
    {U'H', {"X.X", "X.X", "XXX", "X.X", "X.X"}},
    {U'I', {"X", "X", "X", "X", "X"}},
    {U'J', {"..X", "..X", "..X", "X.X", ".X."}},
    {U'K', {"X.X", "X.X", "XX.", "X.X", "X.X"}},
    {U'L', {"X..", "X..", "X..", "X..", "XXX"}},
    {U'M', {"X...X", "XX.XX", "X.X.X", "X...X", "X...X"}},
    {U'N', {"X..X", "XX.X", "X.XX", "X..X", "X..X"}},
    {U'O', {".X.", "X.X", "X.X", "X.X", ".X."}},
    {U'P', {"XX.", "X.X", "XX.", "X..", "X.."}},
    {U'Q', {".X.", "X.X", "X.X", "X.X", ".XX"}},
    {U'R', {"XX.", "X.X", "XX.", "X.X", "X.X"}},
    {U'S', {".XX", "X..", ".X.", "..X", "XX."}},
    {U'T', {"XXX", ".X.", ".X.", ".X.", ".X."}},
    {U'U', {"X.X", "X.X", "X.X", "X.X", "XXX"}},
    {U'V', {"X.X", "X.X", "X.X", "X.X", ".X."}},
    {U'W', {"X...X", "X...X", "X.X.X", "X.X.X", ".X.X."}},
    {U'X', {"X.X", "X.X", ".X.", "X.X", "X.X"}},
    {U'Y', {"X.X", "X.X", ".X.", ".X.", ".X."}},
    {U'Z', {"XXX", "..X", ".X.", "X..", "XXX"}},
    // Digits
    {U'0', {"XXX", "X.X", "X.X", "X.X", "XXX"}},
    {U'1', {".X.", "XX.", ".X.", ".X.", "XXX"}},
    {U'2', {"XX.", "..X", ".X.", "X..", "XXX"}},
    {U'3', {"XX.", "..X", ".X.", "..X", "XX."}},
    {U'4', {"..X", ".XX", "X.X", "XXX", "..X"}},
    {U'5', {"XXX", "X..", "XX.", "..X", "XX."}},
    {U'6', {".XX", "X..", "XXX", "X.X", "XXX"}},
    {U'7', {"XXX", "..X", ".X.", ".X.", ".X."}},
    {U'8', {"XXX", "X.X", "XXX", "X.X", "XXX"}},
    {U'9', {"XXX", "X.X", "XXX", "..X", "XX."}},
    // Punctuation
    {U' ', {"..", "..", "..", "..", ".."}},
    {U'.', {".", ".", ".", ".", "X"}},
    {U',', {".", ".", ".", "X", "X"}},
    {U':', {".", "X", ".", "X", "."}},
    {U'!', {"X", "X", "X", ".", "X"}},
    {U'(', {".X", "X.", "X.", "X.", ".X"}},
    {U')', {"X.", ".X", ".X", ".X", "X."}},
    {U'+', {"...", ".X.", "XXX", ".X.", "..."}},
    {U'-', {"..", "..", "XX", "..", ".."}},
    {U'_', {"...", "...", "...", "...", "XXX"}},
    {U'/', {"..X", "..X", ".X.", "X..", "X.."}},
};

// Splits UTF-8 into code points. The lead byte tells how many continuation bytes follow, and each
// of those adds six low bits. For example, the bytes D0 96 give 0x10, then (0x10 << 6) | 0x16 =
// 0x416, the letter Ж.
std::vector<char32_t> Decode(const std::string& text) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t code = b;
        if (b >= 0xf0) {
            extra = 3;
            code = b & 0x07;
        } else if (b >= 0xe0) {
            extra = 2;
            code = b & 0x0f;
        } else if (b >= 0xc0) {
            extra = 1;
            code = b & 0x1f;
        }
        // The bound on the text size keeps a sequence cut off at the end from reading beyond the
        // string.
        for (int k = 1; k <= extra && i + static_cast<size_t>(k) < text.size(); ++k)
            code =
                (code << 6) | (static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0x3f);
        i += static_cast<size_t>(extra) + 1;
        out.push_back(code);
    }
    return out;
}

char32_t ToCapital(char32_t c) {
    if (c >= U'a' && c <= U'z')
        return c - U'a' + U'A';
    // Both Cyrillic ranges run in the same order, so a constant shift works: ж, U+0436, becomes
    // U+0416.
    if (c >= U'а' && c <= U'я')
        return c - U'а' + U'А';
    // This letter lies outside the contiguous а to я range, so the shift above does not reach it.
    if (c == U'ё')
        return U'Ё';
    return c;
}

// Scans the table for the capital form. It never returns without a match, so callers can use the
// reference unchecked, and it stays valid because the table is static.
const Glyph& Find(char32_t code) {
    const char32_t capital = ToCapital(code);
    for (const Glyph& g : Glyphs)
        if (g.Code == capital)
            return g;
    // Reports the code as it stood in the text, before folding, so that it can be searched for in
    // the caption.
    std::fprintf(stderr, "artgen: the pixel font has no letter U+%04X\n", unsigned(code));
    std::exit(2);
}

int GlyphWidth(const Glyph& g) {
    return static_cast<int>(std::strlen(g.Rows[0]));
}

} // namespace

int PixelFont::TextWidth(const std::string& text) {
    int width = 0;
    for (char32_t code : Decode(text))
        width += GlyphWidth(Find(code)) + 1;
    // Each letter added one gap column, and the last one is not part of the text. "AI" gives (3 +
    // 1) + (1 + 1) - 1 = 5; empty text gives 0. The result is for scale 1, so multiply it by the
    // scale for enlarged text.
    return width > 0 ? width - 1 : 0;
}

void PixelFont::DrawTextScaled(Canvas& c, int x, int y, const std::string& text, Rgb color,
                               int scale) {
    for (char32_t code : Decode(text)) {
        const Glyph& g = Find(code);
        const int w = GlyphWidth(g);
        // Only ink cells are painted, each as a square of scale by scale pixels; the background
        // between them keeps what the canvas already had.
        for (int row = 0; row < Height; ++row)
            for (int col = 0; col < w; ++col)
                if (g.Rows[row][col] == 'X')
                    c.FillRect(x + col * scale, y + row * scale, scale, scale, color);
        // The gap grows with the letter: at scale 2 a 3-pixel-wide letter moves x by (3 + 1) * 2 =
        // 8.
        x += (w + 1) * scale;
    }
}

void PixelFont::DrawText(Canvas& c, int x, int y, const std::string& text, Rgb color) {
    DrawTextScaled(c, x, y, text, color, 1);
}
