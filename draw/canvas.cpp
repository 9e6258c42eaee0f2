/*
 * Puts text on the back buffer in two ways: the overlay face overwrites whole pixels, while a mask
 * mixes the font colour into what is already there. Both test each pixel against the screen, so
 * text may start outside it.
 */
#include "draw/canvas.h"

#include "draw/overlay_font.h"

namespace mapedit {

void TCanvas::TextOut(int x, int y, std::string_view text) {
    // The log gets the position before clipping, so text wholly off the screen is recorded too.
    if (Log) {
        Log->push_back({x, y, std::string(text)});
    }
    const std::uint16_t ink = ToRgb565(FontColor);
    ForEachOverlayTextPixel(text, {}, [&](int tx, int ty) {
        const int px = x + tx;
        const int py = y + ty;
        if (px >= 0 && px < ScreenWidth && py >= 0 && py < ScreenHeight) {
            m_buffer.At(px, py) = ink;
        }
    });
}

std::uint16_t Blend565(std::uint16_t under, std::uint16_t over, int alpha) {
    // The weights add up to 255, so no field can overflow into its neighbour: red 0 under 31 at
    // alpha 128 gives 3968 / 255 = 15.
    const int r = ((under >> 11) * (255 - alpha) + (over >> 11) * alpha) / 255;
    const int g = (((under >> 5) & 63) * (255 - alpha) + ((over >> 5) & 63) * alpha) / 255;
    const int b = ((under & 31) * (255 - alpha) + (over & 31) * alpha) / 255;
    return static_cast<std::uint16_t>((r << 11) | (g << 5) | b);
}

void TCanvas::DrawMask(int x, int y, const TTextMask& mask) {
    const std::uint16_t ink = ToRgb565(FontColor);
    for (int row = 0; row < mask.Height; ++row) {
        const int py = y + row;
        if (py < 0 || py >= ScreenHeight) {
            continue;
        }
        for (int column = 0; column < mask.Width; ++column) {
            const int px = x + column;
            const int alpha = mask.Alpha[static_cast<std::size_t>(row) * mask.Width + column];
            if (px >= 0 && px < ScreenWidth && alpha > 0) {
                m_buffer.At(px, py) = Blend565(m_buffer.At(px, py), ink, alpha);
            }
        }
    }
}

} // namespace mapedit
