#include "art.h"
#include "art_util.h"
#include "pixel_font.h"

using namespace Art;

void PaintPointer(Canvas& c, bool lit) { Placeholder(c, lit ? Pal::Yellow : Pal::Ice); }
void PaintSmallPointer(Canvas& c) { Placeholder(c, Pal::Ice); }
void PaintCellCursor(Canvas& c) { c.FrameRect(0, 0, 32, 32, Pal::Yellow); }
void PaintBackdrop(Canvas& c) {
    c.FillRect(0, 0, 10, 18, Pal::Ink);
    c.Erase(0, 0);
}
void PaintRuler(Canvas& c) {
    c.HLine(0, 31, 0, Pal::Indigo);
    c.VLine(0, 0, 31, Pal::Indigo);
}
void PaintPanelLabel(Canvas& c) { c.FillRect(0, 0, 32, 32, Pal::Indigo); }
void PaintPanel(Canvas& c) { c.FillRect(0, 0, 1024, 128, Pal::Indigo); }
void PaintTabButton(Canvas& c, int number, bool active) {
    c.FillRect(0, 0, 32, 32, active ? Pal::Orange : Pal::SeaBlue);
    PixelFont::DrawText(c, 14, 13, std::to_string(number), Pal::Ice);
    if (number == 1 && !active)
        c.Erase(0, 0);
}
void PaintIcon(Canvas& c, const Canvas& object, const std::string& caption,
               const std::string& badge) {
    c.Blit(object, 1, 1);
    c.FillRect(0, 34, 34, 8, Pal::Ink);
    PixelFont::DrawText(c, (34 - PixelFont::TextWidth(caption)) / 2, 36, caption, Pal::Ice);
    if (!badge.empty())
        PixelFont::DrawText(c, 1, 1, badge, Pal::Yellow);
}
void PaintEmptyIcon(Canvas& c, const std::string& caption, const std::string& code) {
    c.FrameRect(1, 1, 32, 32, Pal::Charcoal);
    if (!caption.empty()) {
        c.FillRect(0, 34, 34, 8, Pal::Ink);
        PixelFont::DrawText(c, (34 - PixelFont::TextWidth(caption)) / 2, 36, caption, Pal::Ice);
    }
    if (!code.empty())
        PixelFont::DrawText(c, 3, 3, code, Pal::Charcoal);
}
