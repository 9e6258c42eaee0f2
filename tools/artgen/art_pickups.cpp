#include "art.h"
#include "art_util.h"

#include <algorithm>
#include <array>

using namespace Art;

namespace {

// A four-pointed glint, arms of the given length.
void Sparkle(Canvas& c, int x, int y, int arm, Rgb core, Rgb rays) {
    for (int k = 1; k <= arm; ++k) {
        c.Put(x - k, y, rays);
        c.Put(x + k, y, rays);
        c.Put(x, y - k, rays);
        c.Put(x, y + k, rays);
    }
    c.Put(x, y, core);
}

// A diagonal band of light across the figure's pixels; 'along' (0..1) places it between
// the figure's top-left and bottom-right extremes, so every step of a sweep shows.
void Sheen(Canvas& c, double along, double width, Rgb color, Rgb skip1, Rgb skip2) {
    int first = 1 << 20;
    int last = -1;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (c.IsSet(x, y)) {
                first = std::min(first, x + y);
                last = std::max(last, x + y);
            }
    const double at = first + 2 + along * (last - first - 4);
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (c.IsSet(x, y) && std::abs(x + y - at) < width && !(c.At(x, y) == skip1) &&
                !(c.At(x, y) == skip2))
                c.Put(x, y, color);
}

} // namespace

// [SECTION] Key, life, coins and treasure

void PaintKey(Canvas& c, int frame, int count) {
    // A golden key turning about its shaft: the bow narrows to an edge and widens, the
    // bit swings from below to above; a glint runs along it.
    const double t = Phase(frame, count);
    const double s = std::cos(2 * Pi * t);
    const double ry = std::max(1.0, 6.5 * std::abs(s));
    constexpr Ramp Gold{Pal::Orange, Pal::Yellow, Pal::Ice};
    // Shaft.
    for (int x = 13; x <= 28; ++x) {
        c.Put(x, 15, Pal::Yellow);
        c.Put(x, 16, Pal::Yellow);
        c.Put(x, 17, Pal::Orange);
    }
    // Bit: two teeth, drawn below the shaft when facing us and above when turned over.
    const int depth = Round(5 * s);
    for (auto [x0, x1, d] : {std::array{20, 22, depth}, {25, 28, depth}, {23, 24, depth / 2}}) {
        if (d == 0)
            continue;
        for (int x = x0; x <= x1; ++x)
            for (int k = 1; k <= std::abs(d); ++k)
                c.Put(x, d > 0 ? 17 + k : 15 - k, k == std::abs(d) ? Pal::Orange : Pal::Yellow);
    }
    // Bow: a ring seen from its face or its edge.
    c.ShadedEllipse(8, 16, 6.5, ry, Gold);
    if (ry > 3)
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 16; ++x) {
                const double dx = (x + 0.5 - 8) / 2.6;
                const double dy = (y + 0.5 - 16) / (ry * 0.4);
                if (dx * dx + dy * dy <= 1)
                    c.Erase(x, y);
            }
    c.Outline(Pal::Ink);
    const int gx = 4 + frame * 3;
    const int gy = gx < 14 ? 16 - Round(ry * 0.6) : 15;
    Sparkle(c, gx, gy, frame % 2 ? 1 : 2, Pal::Ice, Pal::Skin);
}

void PaintLife(Canvas& c, int frame, int count) {
    // A red heart beating: rest, the first beat, a pause, the second beat.
    (void)count;
    static const double sizes[4] = {0.78, 0.98, 0.84, 0.92};
    const double scale = sizes[frame] * 11;
    const double cx = 16;
    const double cy = 16.5;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const double hx = (x + 0.5 - cx) / scale;
            const double hy = -(y + 0.5 - cy) / scale + 0.1;
            const double a = hx * hx + hy * hy - 1;
            if (a * a * a - hx * hx * hy * hy * hy > 0)
                continue;
            Rgb tone = Pal::Red;
            const double lit = -hx * 0.6 + hy * 0.8;
            if (lit > 0.55)
                tone = Pal::Pink;
            else if (lit < -0.45)
                tone = Pal::DarkBrown;
            c.Put(x, y, tone);
        }
    }
    c.Outline(Pal::Ink);
    const int gx = Round(cx - scale * 0.55);
    const int gy = Round(cy - scale * 0.55);
    c.Put(gx, gy, Pal::Ice);
    c.Put(gx + 1, gy, Pal::Ice);
    c.Put(gx, gy + 1, Pal::Ice);
    if (frame == 1 || frame == 3)
        for (auto [dx, dy] : {std::pair{-1, -1}, {1, -1}})
            for (int k = 0; k < 2; ++k)
                c.Put(Round(cx + dx * (scale * 1.2 + 1 + k)), Round(cy + dy * (scale + k) - 2),
                      Pal::Pink);
}

namespace {

// The tones of one coin metal: the milled edge, then shadow, base and light of the face,
// and the glint.
struct Metal {
    Rgb Edge;
    Rgb Shadow;
    Rgb Base;
    Rgb Light;
    Rgb Glint;
};

// The three treasures are one coin struck in three metals, so their order of value reads
// from the metal alone: dull bronze, bright silver, gold that sparkles. The coin spins
// about its upright axis through half a turn over the series (both faces carry the same
// star), its milled edge showing on the side turned away; 'sparkles' glints on its rim.
void PaintCoin(Canvas& c, const Metal& m, int frame, int count, int sparkles) {
    constexpr double R = 11;
    constexpr double Cx = 16;
    constexpr double Cy = 16;
    // Face-on at frame 1: the map shows bronze, gold and silver in frames 0, 1 and 2, which
    // all stay nearly round, so one metal does not look oval beside the others.
    const double angle = Pi * (frame - 1) / count;
    const double w = std::cos(angle);
    const double face = R * std::abs(w);
    const double edge = 3.2 * std::sin(angle);
    const double fx = Cx + (w >= 0 ? edge / 2 : -edge / 2);
    // The edge: the face's outline swept across the coin's thickness, milled in rows.
    for (int k = 0; k <= 8; ++k) {
        const double x = 2 * Cx - fx + (2 * fx - 2 * Cx) * k / 8.0;
        c.FillEllipse(x, Cy, std::max(face, 1.0), R, m.Edge);
    }
    for (int y = 0; y < c.Height(); y += 2)
        for (int x = 0; x < c.Width(); ++x)
            if (c.IsSet(x, y))
                c.Put(x, y, m.Shadow);
    if (face >= 1.5) {
        // The face: a raised rim lit at the top left, a flat field, an embossed star.
        ForEachEllipsePixel(fx, Cy, face, R, [&](int x, int y, double dx, double dy) {
            const double r = std::sqrt(dx * dx + dy * dy);
            Rgb tone = m.Base;
            if (r > 0.8)
                tone = dx + dy < -0.25 ? m.Light : dx + dy > 0.25 ? m.Shadow : m.Base;
            else if (r > 0.68)
                tone = dx + dy < 0 ? m.Shadow : m.Light; // the rim's inner wall
            c.Put(x, y, tone);
        });
        const double sx = std::abs(w);
        std::array<PointF, 10> star{};
        for (size_t k = 0; k < star.size(); ++k) {
            const double a = -Pi / 2 + k * Pi / 5;
            const double r = k % 2 == 0 ? 6.2 : 2.6;
            star[k] = {fx + r * std::cos(a) * sx, Cy + 0.5 + r * std::sin(a)};
        }
        std::array<PointF, 10> shadow = star;
        for (PointF& p : shadow) {
            p.X += 0.8 * sx;
            p.Y += 0.8;
        }
        c.FillPolygon(shadow, m.Shadow);
        c.FillPolygon(star, m.Light);
    }
    c.Outline(Pal::Ink);
    // Glints hop round the rim's lit side, one place a frame; they stay on the coin, so
    // the three metals keep one outline.
    Canvas glints(c.Width(), c.Height());
    for (int k = 0; k < sparkles; ++k) {
        const int at = (frame + k * 4) % count;
        if (at > 2)
            continue;
        const double a = Pi * (1.05 + 0.22 * at);
        Sparkle(glints, Round(fx - 0.5 + face * 0.86 * std::cos(a)),
                Round(Cy - 0.5 + R * 0.86 * std::sin(a)), at == 1 ? 2 : 1, m.Glint, m.Light);
    }
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (glints.IsSet(x, y) && c.IsSet(x, y))
                c.Put(x, y, glints.At(x, y));
}

} // namespace

void PaintBronze(Canvas& c, int frame, int count) {
    PaintCoin(c, {Pal::Plum, Pal::DarkBrown, Pal::Brown, Pal::Tan, Pal::Skin}, frame, count, 0);
}

void PaintSilver(Canvas& c, int frame, int count) {
    PaintCoin(c, {Pal::DarkGrey, Pal::Grey, Pal::Steel, Pal::Ice, Pal::White}, frame, count, 1);
}

void PaintGold(Canvas& c, int frame, int count) {
    PaintCoin(c, {Pal::Ochre, Pal::Orange, Pal::Yellow, Pal::White, Pal::White}, frame, count, 2);
}

void PaintCrown(Canvas& c, int frame, int count) {
    // A golden crown with three jewels; the sparkle hops from point to point.
    (void)count;
    const PointF body[] = {{5, 26}, {27, 26}, {28, 11}, {22, 18}, {16, 8}, {10, 18}, {4, 11}};
    c.FillPolygon(body, Pal::Yellow);
    c.FillRect(5, 21, 23, 6, Pal::Orange);
    c.HLine(5, 27, 21, Pal::Yellow);
    c.HLine(5, 27, 26, Pal::Ochre);
    c.Line(16, 9, 11, 18, Pal::Skin);
    c.Line(4, 12, 7, 20, Pal::Skin);
    for (auto [x, y] : {std::pair{4, 10}, {16, 7}, {28, 10}})
        c.FillCircle(x + 0.5, y + 0.5, 1.8, Pal::Yellow);
    c.Outline(Pal::Ink);
    const std::array<std::pair<Rgb, Rgb>, 3> jewels{
        {{Pal::Red, Pal::Pink}, {Pal::RoyalBlue, Pal::SkyBlue}, {Pal::Olive, Pal::LightGreen}}};
    for (int k = 0; k < 3; ++k) {
        const int x = 9 + k * 7;
        c.FillRect(x, 22, 3, 3, jewels[static_cast<size_t>(k)].first);
        c.Put(x, 22, jewels[static_cast<size_t>(k)].second);
    }
    struct Glint {
        int X, Y, Arm;
    };
    static const Glint glints[11] = {{4, 10, 1},  {4, 10, 2},  {10, 23, 1}, {16, 7, 1},
                                     {16, 7, 2},  {17, 23, 1}, {17, 23, 2}, {28, 10, 1},
                                     {28, 10, 2}, {24, 23, 1}, {24, 23, 2}};
    Sparkle(c, glints[frame].X, glints[frame].Y, glints[frame].Arm, Pal::White, Pal::Ice);
}

// [SECTION] Weapons

void PaintShotgun(Canvas& c, int frame, int count) {
    // A pump shotgun pointing right: wooden stock and pump, long barrel over the
    // magazine tube. A glint runs down the barrel.
    (void)count;
    const PointF stock[] = {{1, 17}, {10, 14}, {11, 18}, {3, 22}, {1, 22}};
    c.FillPolygon(stock, Pal::Brown);
    c.Line(1, 17, 10, 14, Pal::Tan);
    c.FillRect(10, 13, 6, 5, Pal::DarkGrey);
    c.HLine(10, 15, 13, Pal::Grey);
    for (int x = 16; x <= 30; ++x) {
        c.Put(x, 13, Pal::Steel);
        c.Put(x, 14, Pal::DarkGrey);
    }
    for (int x = 16; x <= 26; ++x) {
        c.Put(x, 15, Pal::Charcoal);
        c.Put(x, 16, Pal::Charcoal);
    }
    c.FillRect(18, 15, 6, 3, Pal::Brown);
    c.HLine(18, 23, 15, Pal::Tan);
    for (int x = 19; x <= 23; x += 2)
        c.Put(x, 17, Pal::DarkBrown);
    c.Put(29, 12, Pal::DarkGrey);
    c.Line(12, 18, 12, 19, Pal::DarkGrey);
    c.Line(12, 20, 15, 20, Pal::DarkGrey);
    c.Put(15, 19, Pal::DarkGrey);
    c.RimOutline(Pal::Ink, Pal::Rim);
    const int gx = 17 + frame * 4;
    c.Put(gx, 13, Pal::Ice);
    c.Put(gx + 1, 13, Pal::Ice);
    c.Put(gx - 1, 13, Pal::Ice);
    c.Put(gx, 12, Pal::Ice);
}

void PaintShells(Canvas& c, int frame, int count) {
    // Three red shotgun shells with brass heads standing in a row; light slides across.
    for (int k = 0; k < 3; ++k) {
        const int x = 6 + k * 7;
        const int top = 9 + (k == 1 ? -2 : 0);
        c.FillRect(x, top, 6, 14, Pal::Red);
        c.VLine(x + 1, top + 1, top + 12, Pal::Pink);
        c.VLine(x + 5, top, top + 13, Pal::DarkBrown);
        c.HLine(x, x + 5, top, Pal::DarkBrown);
        c.FillRect(x - 1, top + 14, 8, 5, Pal::Yellow);
        c.VLine(x + 6, top + 14, top + 18, Pal::Orange);
        c.HLine(x - 1, x + 6, top + 18, Pal::Ochre);
        c.VLine(x, top + 15, top + 17, Pal::Ice);
    }
    c.Outline(Pal::Ink);
    Sheen(c, (frame + 0.5) / count, 0.8, Pal::Skin, Pal::Ink, Pal::DarkBrown);
}

void PaintRifle(Canvas& c, int frame, int count) {
    // An automatic rifle: wooden stock and grip, dark receiver, curved magazine.
    (void)count;
    const PointF stock[] = {{1, 13}, {9, 12}, {9, 16}, {2, 19}, {1, 19}};
    c.FillPolygon(stock, Pal::Brown);
    c.HLine(1, 8, 13, Pal::Tan);
    c.FillRect(9, 11, 10, 5, Pal::Charcoal);
    c.HLine(9, 18, 11, Pal::DarkGrey);
    c.FillRect(19, 12, 6, 3, Pal::Brown);
    c.HLine(19, 24, 12, Pal::Tan);
    for (int x = 25; x <= 31; ++x)
        c.Put(x, 12, Pal::DarkGrey);
    c.Put(28, 11, Pal::DarkGrey);
    c.Put(28, 13, Pal::DarkGrey);
    c.FillRect(19, 10, 3, 1, Pal::DarkGrey);
    // Curved magazine.
    const PointF magazine[] = {{13, 16}, {17, 16}, {19, 22}, {17, 25}, {15, 22}};
    c.FillPolygon(magazine, Pal::DarkGrey);
    c.Line(14, 16, 16, 22, Pal::Grey);
    // Pistol grip in the stock's wood (a darker brown would read as red at this size).
    const PointF grip[] = {{9, 16}, {12, 16}, {11, 21}, {8, 21}};
    c.FillPolygon(grip, Pal::Brown);
    c.Line(9, 16, 8, 20, Pal::Tan);
    c.RimOutline(Pal::Ink, Pal::Rim);
    const int gx = 10 + frame * 5;
    c.Put(gx, 11, Pal::Ice);
    c.Put(gx + 1, 11, Pal::Steel);
}

void PaintMagazine(Canvas& c, int frame, int count) {
    // The rifle's own magazine standing on its floor plate: curved forward like the one
    // under the rifle, in the same dark steel, ribbed, with brass rounds at its lips; a
    // glint climbs its lit back edge.
    // The body is a band of a ring whose centre lies ahead of it, so it bends forward
    // evenly and keeps its width; its top and its floor plate are square to the bend.
    constexpr double Cx = 38;
    constexpr double Cy = 10;
    constexpr double Front = 20; // radius of the concave front edge
    constexpr double Back = 28;  // radius of the convex back edge
    constexpr double Sweep = 0.74;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const double d = std::hypot(x + 0.5 - Cx, y + 0.5 - Cy);
            const double a = std::atan2(y + 0.5 - Cy, Cx - x - 0.5);
            // How far the pixel lies above the floor plate's lower face.
            const double toBottom = d * std::sin(Sweep - a);
            if (a < 0 || toBottom < 0 || d < Front || d > Back)
                continue;
            Rgb tone = Pal::DarkGrey;
            if (d > Back - 1)
                tone = Pal::Steel;
            else if (d > Back - 2)
                tone = Pal::Grey;
            else if (d < Front + 1)
                tone = Pal::Charcoal;
            for (double rib : {0.22, 0.44})
                if (std::abs(d * std::sin(a - rib)) < 0.5 && d < Back - 1)
                    tone = Pal::Charcoal;
            if (toBottom < 2.2)
                tone = toBottom < 1.1 ? Pal::Charcoal : Pal::Grey; // the floor plate
            c.Put(x, y, tone);
        }
    // The feed lips and the top round in them, lying forward: a brass case and a copper
    // point; the next round's brass shows below it between the lips.
    c.FillRect(10, 9, 8, 1, Pal::Grey);
    c.FillRect(11, 6, 7, 3, Pal::Yellow);
    c.HLine(12, 16, 6, Pal::Ice);
    c.HLine(11, 17, 8, Pal::Orange);
    c.FillRect(18, 6, 2, 3, Pal::Orange);
    c.Put(18, 6, Pal::Tan);
    c.Put(20, 7, Pal::Brown);
    c.HLine(11, 15, 9, Pal::Yellow);
    c.Put(16, 9, Pal::Orange);
    c.RimOutline(Pal::Ink, Pal::Rim);
    // The glint rides up the back edge from the floor plate to the lips and starts again.
    const int gy = 27 - Round(16.0 * frame / (count - 1));
    for (int x = 0; x < 32; ++x)
        if (c.At(x, gy) == Pal::Steel && c.IsSet(x, gy)) {
            c.Put(x, gy, Pal::Ice);
            c.Put(x, gy - 1, Pal::Ice);
            c.Put(x + 1, gy, Pal::Steel);
            break;
        }
}

void PaintLaser(Canvas& c, int frame, int count) {
    // A laser gun: teal body, finned emitter, four charge cells that light in turn.
    (void)count;
    c.FillRect(5, 11, 14, 7, Pal::Teal);
    c.HLine(5, 18, 11, Pal::Green);
    c.HLine(5, 18, 17, Pal::Olive);
    const PointF grip[] = {{6, 18}, {10, 18}, {9, 25}, {5, 25}};
    c.FillPolygon(grip, Pal::Slate);
    c.FillRect(19, 12, 8, 4, Pal::Steel);
    c.HLine(19, 26, 12, Pal::Ice);
    for (int x = 20; x <= 25; x += 2)
        c.VLine(x, 10, 17, Pal::DarkGrey);
    c.FillRect(27, 13, 2, 2, Pal::Slate);
    c.RimOutline(Pal::Ink, Pal::Rim);
    for (int k = 0; k < 4; ++k)
        c.FillRect(7 + k * 3, 13, 2, 2, k == frame ? Pal::LightGreen : Pal::Olive);
    const Rgb tip = frame % 2 == 0 ? Pal::LightGreen : Pal::Green;
    c.Put(30, 14, tip);
    c.Put(30, 13, frame == 0 ? Pal::Yellow : tip);
    if (frame == 0 || frame == 2)
        c.Put(31, 14, Pal::LightGreen);
}

void PaintEnergyCell(Canvas& c, int frame, int count) {
    // A laser's energy cell: a glass tube of green charge whose bright band rises and
    // wraps round.
    c.BevelRect(10, 4, 12, 4, {Pal::Charcoal, Pal::DarkGrey, Pal::Steel});
    c.FillRect(13, 2, 6, 2, Pal::Steel);
    c.BevelRect(10, 25, 12, 4, {Pal::Charcoal, Pal::DarkGrey, Pal::Steel});
    c.FillRect(11, 8, 10, 17, Pal::Green);
    c.VLine(11, 8, 24, Pal::LightGreen);
    c.VLine(20, 8, 24, Pal::Olive);
    const double band = std::fmod(1.0 - (frame + 0.5) / count, 1.0) * 17;
    for (int y = 8; y < 25; ++y) {
        double d = std::abs(y - 8 - band);
        d = std::min(d, 17 - d);
        if (d < 1.2)
            c.HLine(12, 19, y, Pal::LightGreen);
        else if (d < 2.4)
            c.HLine(13, 18, y, Pal::Teal);
    }
    c.VLine(13, 9, 13, Pal::Ice);
    c.Outline(Pal::Ink);
}
