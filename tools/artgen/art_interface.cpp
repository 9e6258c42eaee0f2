#include "art.h"
#include "art_util.h"
#include "pixel_font.h"

#include <algorithm>

using namespace Art;

// [SECTION] Pointers and the cell cursor

namespace {

void Arrow(Canvas& c, double scale, Rgb fill, Rgb shade, Rgb light) {
    // The tip is the picture's top-left pixel: it is the pointer's hot spot.
    const PointF outline[] = {{1, 1},
                              {1, 1 + 15 * scale},
                              {1 + 4 * scale, 1 + 11 * scale},
                              {1 + 7 * scale, 1 + 18 * scale},
                              {1 + 9.5 * scale, 1 + 17 * scale},
                              {1 + 6.5 * scale, 1 + 10 * scale},
                              {1 + 11 * scale, 1 + 10 * scale}};
    c.FillPolygon(outline, fill);
    // Shade the right-hand half of the shaft and brighten the left edge.
    for (int y = 0; y < c.Height(); ++y) {
        int first = -1;
        int last = -1;
        for (int x = 0; x < c.Width(); ++x)
            if (c.IsSet(x, y)) {
                if (first < 0)
                    first = x;
                last = x;
            }
        if (first < 0)
            continue;
        c.Put(first, y, light);
        if (last > first + 1)
            c.Put(last, y, shade);
    }
    c.Outline(Pal::Ink, true);
    c.Put(0, 0, Pal::Ink);
}

} // namespace

void PaintPointer(Canvas& c, bool lit) {
    if (lit) {
        Arrow(c, 1.0, Pal::Yellow, Pal::Orange, Pal::Ice);
        // Rays around the tip: the pointer is over something it can press.
        for (int k = 0; k < 3; ++k) {
            c.Put(13 + k, 2 + k, Pal::Yellow);
            c.Put(18 + k, 6, Pal::Yellow);
        }
        c.Put(9, 1, Pal::Yellow);
        c.Put(10, 0, Pal::Yellow);
    } else {
        Arrow(c, 1.0, Pal::Ice, Pal::Steel, Pal::White);
    }
}

void PaintSmallPointer(Canvas& c) {
    Arrow(c, 0.62, Pal::Ice, Pal::Steel, Pal::White);
}

void PaintCellCursor(Canvas& c) {
    // A bright yellow frame with a dark inner line, so it shows on light and dark
    // objects alike, and heavier corner brackets.
    for (int k = 0; k < 32; ++k) {
        c.Put(k, 0, Pal::Yellow);
        c.Put(k, 31, Pal::Yellow);
        c.Put(0, k, Pal::Yellow);
        c.Put(31, k, Pal::Yellow);
        if (k > 0 && k < 31) {
            c.Put(k, 1, Pal::Ink);
            c.Put(k, 30, Pal::Ink);
            c.Put(1, k, Pal::Ink);
            c.Put(30, k, Pal::Ink);
        }
    }
    for (int cx : {0, 1})
        for (int cy : {0, 1}) {
            const int x0 = cx ? 24 : 1;
            const int y0 = cy ? 24 : 1;
            for (int k = 0; k < 7; ++k) {
                const int x = x0 + k;
                c.Put(x, cy ? 30 : 1, Pal::Yellow);
                c.Put(cx ? 30 : 1, y0 + k, Pal::Yellow);
                c.Put(x, cy ? 29 : 2, Pal::Ink);
                c.Put(cx ? 29 : 2, y0 + k, Pal::Ink);
            }
        }
    for (auto [x, y] : {std::pair{1, 1}, {30, 1}, {1, 30}, {30, 30}})
        c.Put(x, y, Pal::Yellow);
}

// [SECTION] Backgrounds

void PaintBackdrop(Canvas& c) {
    // A quiet dark tile: a deep blue field with a faint diagonal weave; the two
    // transparent pixels let the cleared screen show through as darker dots.
    c.FillRect(0, 0, 10, 18, Pal::Ink);
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 10; ++x)
            if ((x * 2 + y) % 9 == 0)
                c.Put(x, y, Hex(0x2a2640));
    c.Put(2, 3, Pal::Indigo);
    c.Put(7, 12, Pal::Plum);
    c.Erase(0, 0);
    c.Erase(5, 17);
}

void PaintRuler(Canvas& c) {
    // The grid of the map view: a line along the top and left edge of every cell.
    for (int k = 0; k < 32; ++k) {
        c.Put(k, 0, Pal::Indigo);
        c.Put(0, k, Pal::Indigo);
    }
    c.Put(0, 0, Pal::SeaBlue);
}

// [SECTION] Tool panel

namespace {

constexpr Ramp PanelSteel{Pal::Indigo, Pal::SeaBlue, Pal::SkyBlue};

// A frame sunk into the panel around an area: shadow above and left, light below and right.
void Inset(Canvas& c, int x, int y, int w, int h, int depth, Rgb inside) {
    for (int k = 1; k <= depth; ++k) {
        c.HLine(x - k, x + w - 1 + k, y - k, k == 1 ? Pal::Ink : Pal::Indigo);
        c.VLine(x - k, y - k, y + h - 1 + k, k == 1 ? Pal::Ink : Pal::Indigo);
        c.HLine(x - k + 1, x + w - 1 + k, y + h - 1 + k, k == 1 ? Pal::RoyalBlue : Pal::SkyBlue);
        c.VLine(x + w - 1 + k, y - k + 1, y + h - 1 + k, k == 1 ? Pal::RoyalBlue : Pal::SkyBlue);
    }
    c.FillRect(x, y, w, h, inside);
}

void Rivet(Canvas& c, int x, int y) {
    c.Put(x, y, Pal::SkyBlue);
    c.Put(x + 1, y, PanelSteel.Base);
    c.Put(x, y + 1, PanelSteel.Base);
    c.Put(x + 1, y + 1, Pal::Ink);
}

} // namespace

void PaintPanel(Canvas& c) {
    // The tool panel: a steel-blue bar with its status field, tab column, two rows of
    // eleven palette slots and the preview window, each sunk into the bar exactly where
    // the editor puts the sprites.
    c.FillRect(0, 0, 1024, 128, PanelSteel.Base);
    c.HLine(0, 1023, 0, Pal::SkyBlue);
    c.HLine(0, 1023, 1, Pal::RoyalBlue);
    c.HLine(0, 1023, 126, Pal::Indigo);
    c.HLine(0, 1023, 127, Pal::Ink);
    // Status field for the overlay text at the left: x 2..125, so the longest line (it
    // ends by x 124) stays inside; its frame's light edge at x 127 meets the tab column.
    Inset(c, 2, 4, 124, 120, 2, Pal::Ink);
    c.VLine(127, 0, 2, Pal::SkyBlue);
    c.VLine(127, 126, 127, Pal::SkyBlue);
    // Tab column: the buttons cover x 128..159 over the panel's full height; a channel
    // at its right shades it as sunk into the bar.
    c.FillRect(128, 0, 35, 128, Pal::Indigo);
    c.FillRect(128, 0, 32, 128, Pal::Ink);
    c.VLine(162, 0, 127, Pal::SkyBlue);
    // Palette slots: 34 x 42 at x 224 + 64k, y 16 and 80.
    for (int row = 0; row < 2; ++row)
        for (int k = 0; k < 11; ++k)
            Inset(c, 224 + 64 * k, 16 + 64 * row, 34, 42, 2, Pal::Slate);
    for (int k = 0; k < 11; ++k) {
        Rivet(c, 214 + 64 * k, 8);
        Rivet(c, 214 + 64 * k, 118);
    }
    // Preview window: 32 x 32 at (940, 45).
    PixelFont::DrawText(c, 956 - PixelFont::TextWidth("ВЫБОР") / 2, 34, "ВЫБОР", Pal::Ice);
    Inset(c, 940, 45, 32, 32, 3, Pal::Slate);
    for (auto [x, y] : {std::pair{926, 30}, {984, 30}, {926, 90}, {984, 90}})
        Rivet(c, x, y);
    // Vents below the preview.
    for (int k = 0; k < 5; ++k)
        c.HLine(932, 980, 96 + k * 4, Pal::Indigo);
}

void PaintPanelLabel(Canvas& c) {
    c.BevelRect(0, 0, 32, 32, PanelSteel, 2);
    c.FillRect(3, 12, 26, 9, Pal::Ink);
    PixelFont::DrawText(c, 16 - PixelFont::TextWidth("ПАНЕЛЬ") / 2, 14, "ПАНЕЛЬ", Pal::Ice);
}

void PaintTabButton(Canvas& c, int number, bool active) {
    // Passive: a raised steel-blue key. Active: pressed in and lit orange, the number
    // shifted down by the press.
    const std::string text = std::to_string(number);
    const int w = PixelFont::TextWidth(text) * 2;
    c.FillRect(0, 0, 32, 32, Pal::Ink);
    if (active) {
        c.FillRect(1, 1, 30, 30, Pal::Orange);
        c.HLine(1, 30, 1, Pal::DarkBrown);
        c.VLine(1, 1, 30, Pal::DarkBrown);
        c.HLine(2, 30, 2, Pal::Brown);
        c.VLine(2, 2, 30, Pal::Brown);
        c.HLine(2, 30, 30, Pal::Yellow);
        c.VLine(30, 2, 30, Pal::Yellow);
        PixelFont::DrawTextScaled(c, 17 - w / 2, 12, text, Pal::Ink, 2);
    } else {
        c.BevelRect(1, 1, 30, 30, PanelSteel, 2);
        PixelFont::DrawTextScaled(c, 16 - w / 2 + 1, 12, text, Pal::Ink, 2);
        PixelFont::DrawTextScaled(c, 16 - w / 2, 11, text, Pal::Ice, 2);
    }
    // Tab 1's passive picture lets the panel show at its corners.
    if (number == 1 && !active)
        for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}})
            c.Erase(x, y);
}

// [SECTION] Palette icons

namespace {

void Caption(Canvas& c, const std::string& caption) {
    c.FillRect(0, 34, 34, 8, Pal::Ink);
    PixelFont::DrawText(c, (34 - PixelFont::TextWidth(caption) + 1) / 2, 36, caption, Pal::Ice);
}

} // namespace

void PaintIcon(Canvas& c, const Canvas& object, const std::string& caption,
               const std::string& badge) {
    c.Blit(object, 1, 1);
    Caption(c, caption);
    if (!badge.empty()) {
        const int w = PixelFont::TextWidth(badge);
        c.FillRect(0, 0, w + 2, 7, Pal::Red);
        c.HLine(0, w + 1, 7, Pal::Ink);
        c.VLine(w + 2, 0, 7, Pal::Ink);
        PixelFont::DrawText(c, 1, 1, badge, Pal::Ice);
    }
}

void PaintEmptyIcon(Canvas& c, const std::string& caption, const std::string& code) {
    // A dim dashed square: the slot offers nothing to place.
    for (int k = 1; k <= 32; ++k) {
        if (((k - 1) / 2) % 2 != 0)
            continue;
        c.Put(k, 1, Pal::Charcoal);
        c.Put(k, 32, Pal::Charcoal);
        c.Put(1, k, Pal::Charcoal);
        c.Put(32, k, Pal::Charcoal);
    }
    if (!caption.empty())
        Caption(c, caption);
    if (!code.empty()) {
        const int w = PixelFont::TextWidth(code);
        c.FillRect(16 - w / 2, 13, w + 3, 9, Pal::Ink);
        PixelFont::DrawText(c, 17 - w / 2, 15, code, Pal::Charcoal);
    }
}
