#include "art.h"
#include "art_util.h"
#include "pixel_font.h"

#include <algorithm>

using namespace Art;

namespace {

// Player I wears blue, player II red; their portals and flags share the colours.
struct PlayerColors {
    Rgb Dark;
    Rgb Shadow;
    Rgb Base;
    Rgb Light;
};

PlayerColors ColorsOf(int player) {
    if (player == 1)
        return {Pal::Indigo, Pal::SeaBlue, Pal::RoyalBlue, Pal::SkyBlue};
    return {Pal::DarkBrown, Pal::Red, Pal::Orange, Pal::Yellow};
}

const char* Numeral(int player) {
    return player == 1 ? "I" : "II";
}

// The player's numeral as upright bars ("I" or "II") 'stroke' pixels wide with a gap of the
// same width, centred on the vertical line x = cx: bold enough to read at the map's size.
void Bars(Canvas& c, int player, double cx, int top, int height, int stroke, Rgb color) {
    const int width = player == 1 ? stroke : 3 * stroke;
    const int left = Round(cx - width / 2.0);
    for (int bar = 0; bar < player; ++bar)
        c.FillRect(left + bar * 2 * stroke, top, stroke, height, color);
}

} // namespace

// [SECTION] Portals

void PaintPortal(Canvas& c, int player, int frame, int count) {
    // A ring of three spiral arms turning a third of the way to the next arm per frame;
    // the dark eye in the middle carries the portal's number.
    const PlayerColors colors = ColorsOf(player);
    const double turn = static_cast<double>(frame) / count;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const double dx = x + 0.5 - 16;
            const double dy = y + 0.5 - 16;
            const double r = std::sqrt(dx * dx + dy * dy);
            if (r > 14.5)
                continue;
            if (r < 7.5) {
                c.Put(x, y, Pal::Ink);
                continue;
            }
            const double arms = 3 * (std::atan2(dy, dx) / (2 * Pi)) + r * 0.09 - turn;
            const double v = arms - std::floor(arms);
            Rgb tone = v < 0.3 ? colors.Shadow : v < 0.62 ? colors.Base : colors.Light;
            if (v > 0.86)
                tone = Pal::Ice;
            if (r > 13.5 || r < 8.3)
                tone = colors.Dark;
            c.Put(x, y, tone);
        }
    }
    c.Outline(Pal::Ink);
    // The numeral in the eye: yellow on portal II; portal I's own light blue would sink
    // into the dark eye, so its numeral is the palette's brightest tone.
    Bars(c, player, 16, 11, 10, 2, player == 1 ? Pal::Ice : colors.Light);
}

// [SECTION] Doors

void PaintDoor(Canvas& c, int number) {
    // A panelled door in a stone frame with its number on a plate: door 1 red, door 2
    // green, door 3 blue.
    static const Ramp wood[4] = {{},
                                 {Pal::DarkBrown, Pal::Red, Pal::Pink},
                                 {Pal::Olive, Pal::Green, Pal::LightGreen},
                                 {Pal::Indigo, Pal::RoyalBlue, Pal::SkyBlue}};
    const Ramp& r = wood[number];
    c.BevelRect(4, 0, 24, 32, {Pal::Charcoal, Pal::DarkGrey, Pal::Grey}, 1);
    c.BevelRect(7, 3, 18, 29, r, 1);
    c.FrameRect(9, 14, 14, 7, r.Shadow);
    c.FrameRect(9, 23, 14, 7, r.Shadow);
    c.HLine(10, 22, 15, r.Light);
    c.HLine(10, 22, 24, r.Light);
    // Number plate.
    c.FillRect(11, 5, 10, 9, Pal::Ice);
    c.FrameRect(11, 5, 10, 9, Pal::Ink);
    PixelFont::DrawText(c, 15, 7, std::to_string(number), Pal::Ink);
    // Handle and hinges.
    c.FillRect(21, 19, 2, 2, Pal::Yellow);
    c.Put(22, 20, Pal::Orange);
    c.HLine(7, 8, 6, Pal::Ink);
    c.HLine(7, 8, 26, Pal::Ink);
    c.Outline(Pal::Ink);
}

// [SECTION] Flags

void PaintFlag(Canvas& c, int player, int frame, int count) {
    // A flag on a pole waving in the wind, in its player's colour with the numeral.
    const PlayerColors colors = ColorsOf(player);
    const double t = Phase(frame, count);
    auto wave = [&](double x) {
        const double reach = (x - 7) / 21;
        return 2.2 * reach * std::sin(2 * Pi * ((x - 7) / 14 - t));
    };
    for (int x = 7; x <= 28; ++x) {
        const double off = wave(x + 0.5);
        const double slope = wave(x + 1.5) - wave(x - 0.5);
        const int top = Round(4 + off);
        const int bottom = Round(17 + off - (x - 7) * 0.12);
        for (int y = top; y <= bottom; ++y) {
            Rgb tone = colors.Base;
            if (slope > 0.45)
                tone = colors.Shadow;
            else if (slope < -0.45)
                tone = colors.Light;
            c.Put(x, y, tone);
        }
    }
    // The numeral rides on the cloth, twice the font's size, with a dark edge.
    const std::string numeral = Numeral(player);
    const int x0 = 18 - PixelFont::TextWidth(numeral);
    Canvas mark(32, 32);
    PixelFont::DrawTextScaled(mark, x0, 0, numeral, Pal::Ice, 2);
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 10; ++y)
            if (mark.IsSet(x, y)) {
                const int dy = Round(wave(x + 0.5));
                c.Put(x, 6 + y + dy, Pal::Ice);
                if (!mark.IsSet(x + 1, y))
                    c.Put(x + 1, 6 + y + dy, colors.Dark);
            }
    // Pole, knob and foot.
    c.FillRect(5, 3, 2, 26, Pal::Grey);
    c.VLine(5, 3, 28, Pal::Steel);
    c.FillCircle(6, 2.5, 1.8, Pal::Yellow);
    c.FillRect(2, 28, 8, 3, Pal::Charcoal);
    c.HLine(2, 9, 28, Pal::DarkGrey);
    c.Outline(Pal::Ink);
}

// [SECTION] Players

void PaintPlayer(Canvas& c, int player) {
    // Player I: a blue soldier with a helmet and visor, facing right. Player II: a red
    // fighter with a bandana and a rucksack, facing left. Each wears its numeral.
    const PlayerColors colors = ColorsOf(player);
    Canvas f(32, 32);
    // Legs and boots.
    f.FillRect(12, 21, 3, 8, colors.Shadow);
    f.FillRect(17, 21, 3, 8, colors.Shadow);
    f.VLine(12, 21, 28, colors.Base);
    f.FillRect(11, 28, 5, 3, Pal::Ink);
    f.FillRect(17, 28, 5, 3, Pal::Ink);
    f.HLine(11, 14, 28, Pal::Charcoal);
    f.HLine(17, 20, 28, Pal::Charcoal);
    // Body with belt.
    f.FillRect(11, 12, 10, 9, colors.Base);
    f.VLine(11, 12, 20, colors.Light);
    f.VLine(20, 12, 20, colors.Shadow);
    f.HLine(11, 20, 20, Pal::DarkBrown);
    f.Put(15, 20, Pal::Yellow);
    // Arms; the front arm holds a small gun.
    f.FillRect(9, 13, 2, 6, colors.Shadow);
    f.FillRect(21, 13, 2, 5, colors.Base);
    f.FillRect(21, 17, 3, 2, Pal::Skin);
    f.FillRect(22, 16, 6, 2, Pal::Charcoal);
    f.Put(27, 16, Pal::DarkGrey);
    // Head.
    f.FillRect(12, 5, 8, 7, Pal::Skin);
    f.VLine(19, 6, 11, Pal::Tan);
    f.Put(17, 8, Pal::Ink);
    f.HLine(16, 18, 10, Pal::Tan);
    if (player == 1) {
        f.FillRect(11, 2, 10, 4, colors.Base);
        f.HLine(12, 19, 2, colors.Light);
        f.HLine(11, 21, 5, colors.Shadow);
        f.FillRect(16, 7, 4, 2, Pal::Cyan);
        f.Put(19, 7, Pal::Ice);
    } else {
        f.FillRect(12, 3, 8, 3, Pal::DarkBrown);
        f.HLine(11, 20, 5, colors.Base);
        f.HLine(12, 19, 4, colors.Base);
        f.Put(10, 6, colors.Base);
        f.Put(9, 7, colors.Base);
        f.FillRect(7, 12, 4, 7, Pal::Olive);
        f.HLine(7, 10, 12, Pal::Moss);
    }
    f.Outline(Pal::Ink);
    if (player == 2)
        f.FlipHorizontal();
    // The numeral on the chest, in strokes two pixels wide, drawn after the flip so that it
    // always reads the right way round.
    Bars(f, player, 16, 14, 5, 2, Pal::Ice);
    c.Blit(f, 0, 0);
}

// [SECTION] The empty marker

void PaintEmptyMarker(Canvas& c) {
    // A dashed outline of a cell with a struck-through circle: "nothing here".
    const int n = c.Width();
    for (int k = 0; k < n; ++k) {
        if ((k / 3) % 2 != 0)
            continue;
        c.Put(k, 0, Pal::Grey);
        c.Put(k, n - 1, Pal::Grey);
        c.Put(0, k, Pal::Grey);
        c.Put(n - 1, k, Pal::Grey);
    }
    const double m = n / 2.0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double r = std::hypot(x + 0.5 - m, y + 0.5 - m);
            if (r > 6.5 && r < 8.6)
                c.Put(x, y, Pal::Grey);
        }
    c.ThickLine(m + 8, m - 8, m - 8, m + 8, 2, Pal::Grey);
}
