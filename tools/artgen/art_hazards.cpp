#include "art.h"
#include "art_util.h"

#include <algorithm>
#include <array>

using namespace Art;

// [SECTION] Fire

void PaintFire(Canvas& c, int frame, int count) {
    // Three tongues of flame over a bed of embers; each tongue grows, shrinks and sways
    // on its own phase, so all four frames differ and frame 3 leads back to frame 0.
    const double t = Phase(frame, count);
    struct Tongue {
        double X, Height, Width, Phase;
    };
    const std::array<Tongue, 4> tongues{
        {{10, 19, 6.5, 0.0}, {17, 25, 7.5, 0.35}, {24, 17, 6, 0.7}, {14, 14, 5, 0.5}}};
    const std::array<std::pair<double, Rgb>, 3> layers{
        {{1.0, Pal::Red}, {0.72, Pal::Orange}, {0.42, Pal::Yellow}}};
    for (const auto& [scale, color] : layers) {
        for (const Tongue& tongue : tongues) {
            const double wave = std::sin(2 * Pi * (t + tongue.Phase));
            const double height = (tongue.Height + 4 * wave) * scale;
            const double sway = 2.5 * std::cos(2 * Pi * (t + tongue.Phase));
            const double width = tongue.Width * (0.55 + 0.45 * scale);
            for (int y = 0; y < 30; ++y) {
                const double rise = (29.5 - y) / height; // 0 at the embers, 1 at the tip
                if (rise < 0 || rise > 1)
                    continue;
                const double centre = tongue.X + sway * rise * rise;
                const double half = width * std::pow(1 - rise, 0.75);
                for (int x = 0; x < 32; ++x)
                    if (std::abs(x + 0.5 - centre) <= half)
                        c.Put(x, y, color);
            }
        }
    }
    // Sparks leave the tips and rise.
    for (int k = 0; k < 3; ++k) {
        const double climb = std::fmod(t + k / 3.0, 1.0);
        const int x = Round(8 + k * 7 + 3 * std::sin(2 * Pi * (climb + k * 0.3)));
        const int y = Round(9 - climb * 8);
        c.Put(x, y, climb < 0.5 ? Pal::Yellow : Pal::Orange);
    }
    // Embers and two charred logs.
    c.FillRect(3, 28, 26, 3, Pal::DarkBrown);
    c.ThickLine(3, 29.5, 28, 27.5, 3, Pal::DarkBrown);
    c.ThickLine(4, 27.5, 29, 29.5, 3, Pal::Brown);
    for (int x = 3; x < 29; x += 3)
        c.Put(x + (frame + x / 3) % 2, 28 + (x / 3) % 2,
              (x / 3 + frame) % 3 ? Pal::Orange : Pal::Yellow);
    c.HLine(2, 29, 31, Pal::DarkBrown);
}

// [SECTION] Turret

void PaintTurret(Canvas& c, int frame, int count) {
    // A gun on a wall bracket at the left: it fires in frame 1, the barrel recoils and
    // slides back while the smoke clears, and the sight light blinks.
    (void)count;
    static const int recoil[4] = {0, -3, -2, -1};
    const int r = recoil[frame];
    // Wall plate with bolts.
    c.BevelRect(0, 5, 5, 22, {Pal::Charcoal, Pal::DarkGrey, Pal::Grey});
    c.Put(2, 8, Pal::Ink);
    c.Put(2, 23, Pal::Ink);
    c.FillRect(5, 13, 3, 6, Pal::Charcoal);
    // Barrel and muzzle brake.
    const int muzzle = 28 + r;
    for (int x = 17; x <= muzzle; ++x) {
        c.Put(x, 14, Pal::Ice);
        c.Put(x, 15, Pal::Steel);
        c.Put(x, 16, Pal::Grey);
        c.Put(x, 17, Pal::DarkGrey);
    }
    c.BevelRect(muzzle - 2, 12, 3, 8, {Pal::Charcoal, Pal::Grey, Pal::Steel});
    // Body: an armoured dome with a sight.
    c.ShadedEllipse(12.5, 16, 7.5, 8, {Pal::Charcoal, Pal::DarkGrey, Pal::Steel});
    c.HLine(6, 19, 20, Pal::Charcoal);
    c.FillRect(8, 21, 9, 2, Pal::Slate);
    static const Rgb light[4] = {Pal::Pink, Pal::Yellow, Pal::Red, Pal::DarkBrown};
    c.FillRect(11, 12, 3, 3, Pal::Ink);
    c.Put(12, 13, light[frame]);
    if (frame == 0)
        c.Put(11, 12, Pal::Red);
    c.RimOutline(Pal::Ink, Pal::Rim);
    // Muzzle flash and smoke stand free of the outline.
    if (frame == 1) {
        const PointF flash[] = {{26, 16}, {29, 11}, {30, 14}, {32, 12},
                                {31, 16}, {32, 20}, {30, 18}, {29, 21}};
        c.FillPolygon(flash, Pal::Orange);
        c.FillCircle(27.5, 16, 2.5, Pal::Yellow);
    } else if (frame == 2) {
        c.FillCircle(28, 12, 2.5, Pal::Grey);
        c.FillCircle(30, 10, 1.5, Pal::DarkGrey);
    } else if (frame == 3) {
        c.FillCircle(29, 9, 1.5, Pal::DarkGrey);
        c.Put(31, 7, Pal::Charcoal);
    }
}

// [SECTION] Cables

namespace {

// The cables are drawn lying left to right; the vertical ones are the same drawing
// mirrored about the diagonal, which keeps the light on the top left.
void Transpose(Canvas& c) {
    Canvas copy = c;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            c.Erase(x, y);
            if (copy.IsSet(y, x))
                c.Put(x, y, copy.At(y, x));
        }
}

// The insulated cable: a red sheath with a glossy highlight along its top, rows CableY to
// CableY + 3, from x0 to x1. Red keeps it apart from the ladder's wood and the map's dark.
constexpr int CableY = 14;
const Rgb Sheath[4] = {Pal::Pink, Pal::Red, Pal::Red, Pal::Plum};

void CableRun(Canvas& c, int x0, int x1) {
    for (int x = x0; x <= x1; ++x)
        for (int k = 0; k < 4; ++k)
            c.Put(x, CableY + k, Sheath[k]);
}

// The span's end: a moulded plug pushed into a socket on the wall, its copper pins
// showing between the two.
void PluggedEnd(Canvas& c) {
    c.BevelRect(0, 9, 4, 14, {Pal::Charcoal, Pal::DarkGrey, Pal::Grey});
    c.FillRect(1, 12, 2, 2, Pal::Ink);
    c.FillRect(1, 18, 2, 2, Pal::Ink);
    c.HLine(4, 5, 13, Pal::Orange);
    c.HLine(4, 5, 18, Pal::Orange);
    c.Put(4, 13, Pal::Tan);
    c.Put(4, 18, Pal::Tan);
    // The plug body, ribbed for the grip, then its tapering red sleeve.
    c.BevelRect(6, 10, 7, 12, {Pal::Grey, Pal::Steel, Pal::Ice});
    for (int x = 8; x <= 11; x += 2)
        c.VLine(x, 12, 19, Pal::Grey);
    c.BevelRect(13, 12, 2, 8, {Pal::Plum, Pal::Red, Pal::Pink});
    c.BevelRect(15, 13, 2, 6, {Pal::Plum, Pal::Red, Pal::Pink});
    CableRun(c, 17, 31);
}

} // namespace

void PaintCable(Canvas& c, int kind) {
    // Kinds 0 and 2 lie across the cell: the span and its end in a wall socket; kinds 1
    // and 3 are the same turned upright: the drop and its top in a ceiling socket.
    if (kind < 2)
        CableRun(c, 0, 31);
    else
        PluggedEnd(c);
    c.Outline(Pal::Ink);
    if (kind % 2 == 1)
        Transpose(c);
}

// [SECTION] Spikes

void PaintSpikes(Canvas& c, bool bloody) {
    // Four steel spikes on a bolted floor plate; the bloody kind has red tips and drips.
    for (int k = 0; k < 4; ++k) {
        const double tip = 8 * k + 4;
        const double top = k % 2 == 0 ? 9 : 11;
        for (int y = static_cast<int>(top); y < 28; ++y) {
            const double half = 3.6 * (y + 0.5 - top) / (28 - top);
            for (int x = 8 * k; x < 8 * k + 8; ++x) {
                const double dx = x + 0.5 - tip;
                if (std::abs(dx) > half)
                    continue;
                Rgb tone = dx < -0.6 ? Pal::Ice : dx < 0.6 ? Pal::Steel : Pal::Grey;
                if (bloody && y < top + 6 + (k % 2) * 2)
                    tone = dx < 0 ? Pal::Pink : Pal::Red;
                c.Put(x, y, tone);
            }
        }
    }
    c.Outline(Pal::Ink);
    c.BevelRect(0, 28, 32, 4, {Pal::Charcoal, Pal::DarkGrey, Pal::Grey});
    for (int x = 3; x < 32; x += 8)
        c.Put(x, 29, Pal::Ink);
    if (bloody) {
        for (auto [x, y0, y1] : {std::array{4, 15, 20}, {12, 18, 25}, {27, 17, 21}, {19, 14, 18}})
            c.VLine(x, y0, y1, Pal::Red);
        c.HLine(9, 14, 28, Pal::Red);
        c.HLine(10, 13, 29, Pal::Red);
        c.HLine(24, 28, 28, Pal::Red);
        c.Put(11, 28, Pal::Pink);
    }
}

// [SECTION] Press

void PaintPress(Canvas& c, int frame, int count) {
    // A ram on a piston: down in five fast frames, it hits the floor in frame 4 and
    // rises slowly. Every frame has its own height, so no two frames are alike.
    (void)count;
    static const int bottoms[15] = {10, 13, 19, 26, 31, 30, 29, 27, 25, 23, 21, 18, 16, 14, 12};
    const int bottom = bottoms[frame];
    const int top = bottom - 8;
    // Piston rod from the housing to the ram. The rod, the housing and the ram carry no
    // dark edge of their own: the outline drawn round the whole figure is their edge, so
    // the rim light on the shadow side lies right against the steel.
    for (int y = 3; y < top; ++y) {
        c.Put(14, y, Pal::Ice);
        c.Put(15, y, Pal::Steel);
        c.Put(16, y, Pal::Steel);
        c.Put(17, y, Pal::Grey);
    }
    // Housing in the ceiling.
    c.BevelRect(6, 0, 20, 3, {Pal::Charcoal, Pal::DarkGrey, Pal::Grey});
    c.Put(8, 1, Pal::Steel);
    c.Put(23, 1, Pal::Steel);
    // The ram: a heavy steel block with hazard stripes along its face.
    c.BevelRect(1, top, 30, 9, {Pal::Charcoal, Pal::DarkGrey, Pal::Grey});
    c.HLine(2, 29, top + 4, Pal::Charcoal);
    for (int x = 2; x < 30; ++x)
        for (int y = top + 5; y < bottom; ++y)
            c.Put(x, y, ((x + y) / 3) % 2 == 0 ? Pal::Yellow : Pal::Ink);
    c.RimOutline(Pal::Ink, Pal::Rim);
    // Dust kicked up where the ram lands.
    if (frame == 4 || frame == 5) {
        const double spread = frame == 4 ? 0 : 2;
        for (double side : {-1.0, 1.0}) {
            const double x = 16 + side * (16 + spread);
            c.FillCircle(x, 29.5 - spread, 2.5, Pal::Grey);
            c.FillCircle(x - side * 1, 27.5 - spread, 1.5, Pal::Steel);
        }
    }
}

// [SECTION] Meat grinder

void PaintGrinder(Canvas& c, int frame, int count) {
    // A toothed steel blade spinning clockwise out of a heavy floor housing with hazard
    // stripes: the machine, not a loose saw blade. Its hooked teeth lean into the turn and
    // a notch in the hub turns with them; each frame turns the blade a third of a tooth
    // further, so the third frame leads back to the first.
    constexpr int Teeth = 10;
    constexpr double Cx = 16;
    constexpr double Cy = 17;
    constexpr double Body = 8.6;  // radius of the disc at the teeth's roots
    constexpr double Reach = 3.8; // how far a tooth stands out
    const double pitch = 2 * Pi / Teeth;
    const double turn = pitch * frame / count;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const double dx = x + 0.5 - Cx;
            const double dy = y + 0.5 - Cy;
            const double r = std::hypot(dx, dy);
            const double a = std::atan2(dy, dx);
            // Within a tooth, u runs from its root up its long back to the tip, where the
            // short hook face drops back to the root.
            double u = (a - turn) / pitch;
            u -= std::floor(u);
            const double profile = Body + (u < 0.78 ? Reach * u / 0.78 : Reach * (1 - u) / 0.22);
            if (r > profile)
                continue;
            Rgb tone = Pal::Steel;
            if (r > Body)
                tone = u > 0.72 ? Pal::Grey : std::cos(a + 2.36) > 0.3 ? Pal::Ice : Pal::Steel;
            else if (r > Body - 1.2)
                tone = Pal::Grey; // the gullet ring
            else if (r > 3.6 && std::abs(std::remainder(a + 2.36, 2 * Pi)) < 0.5)
                tone = Pal::Ice; // a fixed shine on the flat face
            c.Put(x, y, tone);
        }
    }
    // The hub: a dark collar and its bolt, with a notch that shows the turn.
    c.FillCircle(Cx, Cy, 3.2, Pal::Charcoal);
    c.FillCircle(Cx, Cy, 1.9, Pal::Steel);
    c.Put(15, 16, Pal::Ice);
    c.Put(Round(Cx - 0.5 + 2.6 * std::cos(turn + 0.8)),
          Round(Cy - 0.5 + 2.6 * std::sin(turn + 0.8)), Pal::Ice);
    // The housing the blade's lower half turns in: a slot along its top, a band of
    // hazard stripes and two bolts.
    c.BevelRect(2, 22, 28, 9, {Pal::Charcoal, Pal::DarkGrey, Pal::Grey});
    c.HLine(5, 26, 22, Pal::Ink);
    c.HLine(5, 26, 23, Pal::Charcoal);
    for (int x = 3; x < 29; ++x)
        for (int y = 25; y < 29; ++y)
            c.Put(x, y, ((x + y) / 3) % 2 == 0 ? Pal::Yellow : Pal::Ink);
    c.Put(3, 23, Pal::Steel);
    c.Put(28, 23, Pal::Steel);
    c.RimOutline(Pal::Ink, Pal::Rim);
}

// [SECTION] Electric shock

void PaintShock(Canvas& c, bool vertical, int frame, int count) {
    // Two emitters with an arc between them: a white-hot core two pixels thick inside a
    // blue glow. The arc takes a new shape every frame; in frame 4 it dims and in frames
    // 1 and 5 it forks.
    (void)count;
    auto put = [&](int along, int across, Rgb color) {
        if (vertical)
            c.Put(across, along, color);
        else
            c.Put(along, across, color);
    };
    Noise noise(static_cast<std::uint32_t>(frame * 31 + (vertical ? 7 : 3)));
    std::array<PointF, 7> arc; // X runs along the arc, Y across it
    for (size_t k = 0; k < arc.size(); ++k) {
        arc[k].X = 6.5 + k * 19.0 / 6;
        arc[k].Y = (k == 0 || k == 6) ? 16 : 16 + (noise.Unit() - 0.5) * 11;
    }
    // The core: a two-pixel brush along the arc (and a one-pixel one along a fork).
    Canvas core(32, 32);
    Canvas fork(32, 32);
    auto stroke = [&](Canvas& layer, PointF p, PointF q, int brush) {
        const int x0 = Round(vertical ? p.Y - 0.5 : p.X - 0.5);
        const int y0 = Round(vertical ? p.X - 0.5 : p.Y - 0.5);
        const int x1 = Round(vertical ? q.Y - 0.5 : q.X - 0.5);
        const int y1 = Round(vertical ? q.X - 0.5 : q.Y - 0.5);
        for (int dy = 0; dy < brush; ++dy)
            for (int dx = 0; dx < brush; ++dx)
                layer.Line(x0 + dx, y0 + dy, x1 + dx, y1 + dy, Pal::White);
    };
    for (size_t k = 0; k + 1 < arc.size(); ++k)
        stroke(core, arc[k], arc[k + 1], 2);
    if (frame == 5 || frame == 1) {
        const double side = frame == 5 ? 1 : -1;
        const PointF bend{arc[3].X + 2, std::clamp(arc[3].Y + side * 6, 8.0, 24.0)};
        const PointF end{arc[4].X + 1, std::clamp(arc[4].Y + side * 9, 7.0, 25.0)};
        stroke(fork, arc[2], bend, 1);
        stroke(fork, bend, end, 1);
    }
    // The glow: one ring of light blue round the core, a fainter one outside it.
    const bool dim = frame == 4;
    Canvas glow(32, 32);
    glow.Blit(core, 0, 0);
    glow.Blit(fork, 0, 0);
    glow.Outline(dim ? Pal::RoyalBlue : Pal::SkyBlue, true);
    if (!dim) {
        Canvas outer(32, 32);
        outer.Blit(glow, 0, 0);
        outer.Outline(Pal::RoyalBlue);
        // Every other pixel of the outer ring, so the light thins out into the dark.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (outer.IsSet(x, y) && !glow.IsSet(x, y) && (x + y) % 2 == 0)
                    c.Put(x, y, Pal::RoyalBlue);
    }
    c.Blit(glow, 0, 0);
    core.Recolor(Pal::White, dim ? Pal::Cyan : Pal::White);
    fork.Recolor(Pal::White, Pal::Ice);
    c.Blit(fork, 0, 0);
    c.Blit(core, 0, 0);
    // The emitters: a base plate and a copper coil at each end.
    for (int end = 0; end < 2; ++end) {
        for (int along = 0; along < 7; ++along) {
            const int a = end == 0 ? along : 31 - along;
            const bool plate = along < 2;
            const int half = plate ? 7 : 4;
            for (int across = 16 - half; across < 16 + half; ++across) {
                Rgb tone = plate ? Pal::DarkGrey : (along % 2 ? Pal::Orange : Pal::Brown);
                if (across == 16 - half)
                    tone = plate ? Pal::Steel : Pal::Tan;
                if (across == 16 + half - 1)
                    tone = plate ? Pal::Charcoal : Pal::DarkBrown;
                put(a, across, tone);
            }
        }
        put(end == 0 ? 7 : 24, 15, Pal::Ice);
        put(end == 0 ? 7 : 24, 16, Pal::Ice);
    }
}

// [SECTION] Mine

void PaintMine(Canvas& c, int frame, int count) {
    // A flat steel disc lying on the floor: a lit top face with a bright rim, a side band
    // of hazard stripes, and a fuse cap in the middle whose light flashes in the first
    // three frames. Then a sensor ping spreads from it, one ring wider each frame, until
    // the next flash.
    (void)count;
    const bool lit = frame < 3;
    constexpr double Cx = 16;
    constexpr double Top = 22.5; // centre of the top face
    constexpr double Rx = 12.5;
    constexpr double Ry = 4;
    constexpr double Depth = 4; // height of the side band
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const double dx = (x + 0.5 - Cx) / Rx;
            if (std::abs(dx) > 1)
                continue;
            const double half = Ry * std::sqrt(1 - dx * dx);
            const double py = y + 0.5;
            if (py >= Top - half && py <= Top + half) {
                // The top face: a bright rim on the lit edge, darker towards the front right.
                const double dy = (py - Top) / Ry;
                const double r = std::sqrt(dx * dx + dy * dy);
                Rgb tone = Pal::Grey;
                if (r > 0.78)
                    tone = dx + dy < 0.2 ? Pal::Ice : Pal::Steel;
                else if (dx + dy > 0.45)
                    tone = Pal::DarkGrey;
                c.Put(x, y, tone);
            } else if (py > Top + half && py <= Top + half + Depth) {
                // The side band: yellow and black stripes, shaded at the ends.
                const bool stripe = ((x + y) / 2) % 2 == 0;
                Rgb tone = stripe ? Pal::Yellow : Pal::Ink;
                if (std::abs(dx) > 0.86)
                    tone = stripe ? Pal::Ochre : Pal::Charcoal;
                if (py > Top + half + Depth - 1)
                    tone = Pal::Charcoal;
                c.Put(x, y, tone);
            }
        }
    // Bolts round the face and the fuse cap in the middle.
    for (int x : {7, 24})
        c.Put(x, 22, Pal::DarkGrey);
    c.FillRect(13, 18, 6, 4, Pal::Steel);
    c.VLine(13, 18, 21, Pal::Ice);
    c.VLine(18, 18, 21, Pal::Grey);
    c.HLine(13, 18, 21, Pal::DarkGrey);
    // The light: a red lens that flashes pink and yellow-white.
    static const Rgb flash[3] = {Pal::Pink, Pal::Yellow, Pal::Pink};
    c.FillRect(14, 15, 4, 3, lit ? flash[frame] : Pal::Red);
    c.HLine(15, 16, 15, lit ? Pal::Ice : Pal::Pink);
    c.RimOutline(Pal::Ink, Pal::Rim);
    if (!lit) {
        // The ping: a thin arc over the mine, free of the outline.
        const double r = 4.5 + (frame - 3) * 0.5;
        for (int k = 0; k <= 40; ++k) {
            const double a = Pi + Pi * k / 40.0;
            const int x = Round(15.5 + r * 1.3 * std::cos(a));
            const int y = Round(16 + r * std::sin(a));
            if (!c.IsSet(x, y))
                c.Put(x, y, r < 8 ? Pal::Purple : Pal::Plum);
        }
    } else {
        // Rays round the flash, apart from the figure: they flare up and die down.
        static const Rgb rays[3] = {Pal::Orange, Pal::Skin, Pal::Red};
        const double glow = frame == 1 ? 5.5 : 4.5;
        for (int k = 0; k < 5; ++k) {
            const double a = Pi + k * Pi / 4;
            const int x = Round(15.5 + glow * std::cos(a));
            const int y = Round(16 + glow * std::sin(a));
            if (!c.IsSet(x, y))
                c.Put(x, y, rays[frame]);
        }
    }
}

// [SECTION] Ghost

void PaintGhost(Canvas& c, int frame, int count) {
    // A sheet with eyes, bobbing up and down while its hem ripples.
    const double t = Phase(frame, count);
    const int bob = Round(-1.6 * std::sin(2 * Pi * t));
    const double top = 5 + bob;
    for (int y = 0; y < 32; ++y) {
        for (int x = 6; x < 26; ++x) {
            const double dx = x + 0.5 - 16;
            const double head = top + 9 - std::sqrt(std::max(0.0, 81 - dx * dx));
            const double hem = 27 + bob + 1.8 * std::sin(2 * Pi * ((x - 6) / 6.5 - t));
            if (y + 0.5 < head || y + 0.5 > hem || std::abs(dx) > 9.5)
                continue;
            Rgb tone = Pal::Ice;
            if (dx > 5 || y + 0.5 > hem - 2)
                tone = Pal::Steel;
            if (dx < -6 && y < top + 10)
                tone = Pal::White;
            c.Put(x, y, tone);
        }
    }
    // Arms raised to the sides.
    const int arm = 14 + bob;
    c.FillRect(3, arm + (frame % 2), 4, 3, Pal::Ice);
    c.FillRect(25, arm + 1 - (frame % 2), 4, 3, Pal::Steel);
    // Eyes and an open mouth.
    c.FillRect(11, 10 + bob, 3, 4, Pal::Ink);
    c.FillRect(18, 10 + bob, 3, 4, Pal::Ink);
    c.Put(11, 10 + bob, Pal::RoyalBlue);
    c.Put(18, 10 + bob, Pal::RoyalBlue);
    c.FillRect(15, 16 + bob, 2, 3, Pal::Indigo);
    c.Outline(Pal::Ink);
}

// [SECTION] Skeleton

void PaintSkeleton(Canvas& c) {
    // The skeleton at rest: a big skull lying on two crossed bones, plain enough to read
    // at the map's own size.
    constexpr Ramp Bone{Pal::Tan, Pal::Skin, Pal::Ice};
    auto bone = [&](double x0, double y0, double x1, double y1) {
        const double len = std::hypot(x1 - x0, y1 - y0);
        const double nx = -(y1 - y0) / len;
        const double ny = (x1 - x0) / len;
        c.ThickLine(x0, y0, x1, y1, 3.2, Bone.Base);
        // Shade the shaft's lower side.
        const double sx = ny > 0 ? nx : -nx;
        const double sy = ny > 0 ? ny : -ny;
        c.ThickLine(x0 + sx * 1.2, y0 + sy * 1.2, x1 + sx * 1.2, y1 + sy * 1.2, 1, Bone.Shadow);
        for (auto [x, y] : {std::pair{x0, y0}, {x1, y1}}) {
            c.FillCircle(x + nx * 1.6, y + ny * 1.6, 1.9, Bone.Base);
            c.FillCircle(x - nx * 1.6, y - ny * 1.6, 1.9, Bone.Base);
        }
    };
    bone(5, 19.5, 27, 28.5);
    bone(5, 28.5, 27, 19.5);
    // The skull: cranium, cheekbones and a jaw of teeth.
    ForEachEllipsePixel(16, 12.5, 9, 8.5, [&](int x, int y, double dx, double dy) {
        // A shadow crescent at the lower right, a small shine at the upper left.
        const double ux = dx + 0.22;
        const double uy = dy + 0.22;
        Rgb tone = ux * ux + uy * uy > 1 ? Bone.Shadow : Bone.Base;
        if ((dx + 0.5) * (dx + 0.5) + (dy + 0.62) * (dy + 0.62) < 0.06)
            tone = Bone.Light;
        c.Put(x, y, tone);
    });
    c.FillRect(11, 18, 10, 5, Bone.Base);
    c.HLine(11, 20, 22, Bone.Shadow);
    c.VLine(20, 18, 22, Bone.Shadow);
    // Eye sockets, the nose and the gaps between the teeth.
    c.FillEllipse(12.5, 13.5, 2.6, 2.4, Pal::Ink);
    c.FillEllipse(19.5, 13.5, 2.6, 2.4, Pal::Ink);
    c.Put(16, 17, Pal::Ink);
    c.HLine(15, 16, 18, Pal::Ink);
    for (int x = 12; x <= 19; x += 2)
        c.VLine(x, 20, 21, Pal::Ink);
    c.Put(11, 12, Bone.Shadow);
    c.Outline(Pal::Ink);
}

// [SECTION] Lamp

void PaintLamp(Canvas& c, int frame, int count) {
    // A lamp on a cord that glows brighter and dimmer and sways a little, so frames on
    // the way up and on the way down differ.
    const double t = Phase(frame, count);
    const double glow = 0.5 + 0.5 * std::cos(2 * Pi * t);
    const int sway = Round(2.2 * std::sin(2 * Pi * t));
    const double sx = 16 + sway;
    c.Line(16, 0, 16 + sway, 6, Pal::Charcoal);
    c.Put(16 + sway, 6, Pal::Ink);
    // Enamel shade.
    const PointF shade[] = {{sx - 3, 7}, {sx + 3, 7}, {sx + 9, 14}, {sx - 9, 14}};
    c.FillPolygon(shade, Pal::Green);
    c.Line(Round(sx - 3), 7, Round(sx - 8), 13, Pal::LightGreen);
    c.HLine(Round(sx - 9), Round(sx + 8), 14, Pal::Olive);
    c.Outline(Pal::Ink);
    // The bulb and the rays it throws downwards, longer when brighter.
    const Rgb bulb = glow > 0.66 ? Pal::Ice : glow > 0.33 ? Pal::Yellow : Pal::Tan;
    c.FillEllipse(sx, 16.5, 3.2, 2.6, bulb);
    c.Put(Round(sx - 1), 16, glow > 0.33 ? Pal::Ice : Pal::Skin);
    const double inner = 5.5;
    const double outer = inner + 1 + glow * 7;
    for (int k = 0; k < 5; ++k) {
        const double a = Pi * (0.12 + 0.76 * k / 4.0);
        for (int step = 0; inner + 0.5 * step <= outer; ++step) {
            const double r = inner + 0.5 * step;
            const Rgb ray = r < inner + 2.5 ? Pal::Yellow : Pal::Skin;
            c.Put(Round(sx - 0.5 + r * std::cos(a)), Round(16 + r * std::sin(a)), ray);
        }
    }
    if (glow > 0.8)
        for (int k = 0; k < 4; ++k) {
            const double a = Pi * (0.22 + 0.56 * k / 3.0);
            c.Put(Round(sx - 0.5 + 4.5 * std::cos(a)), Round(16 + 4.5 * std::sin(a)), Pal::Yellow);
        }
}
