#include "art.h"
#include "art_util.h"

using namespace Art;

// [SECTION] Walls and ladder

void PaintBricks(Canvas& c) {
    // Four courses of 16 x 8 bricks, every other course shifted by half a brick, so the
    // wall joins seamlessly with its neighbours in both directions.
    constexpr Rgb Mortar = Pal::DarkGrey;
    c.FillRect(0, 0, 32, 32, Mortar);
    for (int course = 0; course < 4; ++course) {
        const int top = course * 8 + 1;
        const int shift = course % 2 == 0 ? 0 : 8;
        for (int b = -1; b < 2; ++b) {
            const int left = shift + b * 16 + 1;
            Noise noise(static_cast<std::uint32_t>(course * 7 + b + 11));
            for (int y = top; y < top + 7; ++y) {
                for (int x = left; x < left + 15; ++x) {
                    Rgb tone = Pal::Red;
                    if (y == top || x == left)
                        tone = Pal::Pink;
                    if (y == top + 6 || x == left + 14)
                        tone = Pal::DarkBrown;
                    c.Put(((x % 32) + 32) % 32, y, tone);
                }
            }
            for (int k = 0; k < 3; ++k) {
                const int x = left + 2 + noise.Below(11);
                const int y = top + 1 + noise.Below(5);
                c.Put(((x % 32) + 32) % 32, y, k == 0 ? Pal::Pink : Pal::Brown);
            }
        }
    }
}

void PaintLadder(Canvas& c) {
    // Two rails and four rungs; the rungs repeat every 8 pixels so ladders stack.
    for (int y = 0; y < 32; ++y) {
        for (int rail : {6, 23}) {
            c.Put(rail, y, Pal::Tan);
            c.Put(rail + 1, y, Pal::Brown);
            c.Put(rail + 2, y, Pal::DarkBrown);
        }
    }
    for (int rung = 0; rung < 4; ++rung) {
        const int y = rung * 8 + 3;
        c.HLine(9, 22, y, Pal::Tan);
        c.HLine(9, 22, y + 1, Pal::Brown);
        c.Put(9, y + 1, Pal::DarkBrown);
        c.Put(22, y, Pal::Brown);
    }
    c.Outline(Pal::Ink);
}

void PaintConcrete(Canvas& c) {
    // A cast slab: bevelled edge, gravel speckles, a hairline crack. The four corner
    // pixels stay transparent, so neighbouring slabs show a seam where they meet.
    c.BevelRect(0, 0, 32, 32, {Pal::Charcoal, Pal::Grey, Pal::Steel}, 1);
    c.HLine(1, 30, 1, Pal::Steel);
    c.HLine(2, 30, 30, Pal::DarkGrey);
    c.VLine(30, 2, 30, Pal::DarkGrey);
    Noise noise(3);
    for (int k = 0; k < 46; ++k) {
        const int x = 3 + noise.Below(26);
        const int y = 3 + noise.Below(26);
        const int pick = noise.Below(4);
        c.Put(x, y, pick == 0 ? Pal::Steel : pick == 3 ? Pal::Charcoal : Pal::DarkGrey);
    }
    for (auto [x, y] : {std::pair{19, 6}, {20, 7}, {20, 8}, {21, 9}, {21, 10}, {22, 11}, {23, 11}})
        c.Put(x, y, Pal::Charcoal);
    for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}})
        c.Erase(x, y);
}

void PaintIron(Canvas& c) {
    // A riveted steel plate with a brushed sheen. Its greys stay clear of the silver key.
    c.BevelRect(0, 0, 32, 32, {Pal::DarkGrey, Pal::Steel, Pal::Ice}, 2);
    c.HLine(2, 29, 29, Pal::Grey);
    c.VLine(29, 2, 29, Pal::Grey);
    for (int k = 0; k < 3; ++k) {
        const int base = 9 + k * 6;
        for (int t = 0; t < 6; ++t)
            c.Put(base + t, 22 - t - (k == 1 ? 4 : 0), Pal::Ice);
    }
    for (auto [x, y] : {std::pair{4, 4}, {26, 4}, {4, 26}, {26, 26}, {15, 4}, {15, 26}}) {
        c.Put(x, y, Pal::Ice);
        c.Put(x + 1, y, Pal::Grey);
        c.Put(x, y + 1, Pal::Grey);
        c.Put(x + 1, y + 1, Pal::DarkGrey);
    }
    for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}})
        c.Erase(x, y);
}

// [SECTION] Pipes

namespace {

enum Side { Left = 1, Right = 2, Up = 4, Down = 8 };

constexpr double PipeRadius = 7.5;
constexpr double FlangeRadius = 9.5;
constexpr PointF Light{-0.5, -0.866};

// Colour across a tube, from 'across' = -1 on the tube's lit edge to 1 on its shaded edge.
// Every piece shades its tube by this one rule, so bends and straights read as one pipe.
Rgb TubeTone(double across) {
    if (std::abs(across) > 0.9)
        return Pal::Ink;
    if (across > -0.75 && across < -0.3)
        return Pal::LightGreen;
    if (across > 0.45)
        return Pal::Olive;
    return Pal::Green;
}

Rgb FlangeTone(double ox, double oy) {
    const double r = std::sqrt(ox * ox + oy * oy);
    if (r > 0.92)
        return Pal::Ink;
    const double lit = ox * Light.X + oy * Light.Y;
    if (lit > 0.35)
        return Pal::Moss;
    if (lit < -0.4)
        return Pal::DarkOlive;
    return Pal::Olive;
}

void StraightPiece(Canvas& c, bool horizontal, int from, int to) {
    for (int a = from; a <= to; ++a) {
        for (int b = 0; b < 32; ++b) {
            const double off = (b + 0.5 - 16) / PipeRadius;
            if (std::abs(off) > 1)
                continue;
            // Where this piece crosses one drawn before, its edge does not cut the other.
            const int x = horizontal ? a : b;
            const int y = horizontal ? b : a;
            const Rgb tone = TubeTone(off);
            if (tone == Pal::Ink && c.IsSet(x, y) && !(c.At(x, y) == Pal::Ink))
                continue;
            // The top of a horizontal pipe and the left of a vertical one face the light.
            c.Put(x, y, tone);
        }
    }
}

// A quarter bend around the cell corner (cx, cy). Its highlight keeps to one edge all the
// way round (the outer edge when the bend bulges towards the light), so that the bend reads
// as a tube and not as a flat leaf whose light crosses it.
void Bend(Canvas& c, double cx, double cy) {
    const bool outerLit = cy > 16;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const double dx = x + 0.5 - cx;
            const double dy = y + 0.5 - cy;
            const double d = std::sqrt(dx * dx + dy * dy);
            const double s = (d - 16) / PipeRadius;
            if (std::abs(s) <= 1)
                c.Put(x, y, TubeTone(outerLit ? -s : s));
        }
    }
}

// A bolted flange, 3 pixels deep, where the pipe leaves the cell.
void Flange(Canvas& c, Side side) {
    for (int depth = 0; depth < 3; ++depth) {
        for (int b = 0; b < 32; ++b) {
            const double off = (b + 0.5 - 16) / FlangeRadius;
            if (std::abs(off) > 1)
                continue;
            switch (side) {
            case Left:
                c.Put(depth, b, FlangeTone(0, off));
                break;
            case Right:
                c.Put(31 - depth, b, FlangeTone(0, off));
                break;
            case Up:
                c.Put(b, depth, FlangeTone(off, 0));
                break;
            case Down:
                c.Put(b, 31 - depth, FlangeTone(off, 0));
                break;
            }
        }
    }
    const int bolts[2] = {9, 22};
    for (int b : bolts) {
        if (side == Left || side == Right)
            c.Put(side == Left ? 1 : 30, b, Pal::Tan);
        else
            c.Put(b, side == Up ? 1 : 30, Pal::Tan);
    }
}

// The round coupling where the branches of a T or cross meet.
void Coupling(Canvas& c) {
    c.FillCircle(16, 16, 9.5, Pal::Ink);
    c.ShadedEllipse(16, 16, 8.5, 8.5, {Pal::DarkOlive, Pal::Olive, Pal::Moss});
    for (int k = 0; k < 4; ++k) {
        const double a = Pi / 4 + k * Pi / 2;
        c.Put(Round(15.5 + 6 * std::cos(a)), Round(15.5 + 6 * std::sin(a)), Pal::Tan);
    }
    c.ShadedEllipse(16, 16, 4.5, 4.5, {Pal::Olive, Pal::Green, Pal::LightGreen});
}

} // namespace

void PaintPipe(Canvas& c, int kind) {
    // Kinds: 1 horizontal, 2 vertical, 3 to 6 the elbows (right-down, left-down, right-up,
    // left-up), 7 a T (left, right, down), 8 a cross. Pieces 1 to 4 and 8 are opaque: their
    // empty part is the map's own dark tone, plain, so they look like the transparent ones.
    static const int openSides[9] = {0,
                                     Left | Right,
                                     Up | Down,
                                     Right | Down,
                                     Left | Down,
                                     Right | Up,
                                     Left | Up,
                                     Left | Right | Down,
                                     Left | Right | Up | Down};
    const int sides = openSides[kind];
    const bool opaque = kind <= 4 || kind == 8;
    if (opaque)
        c.FillRect(0, 0, 32, 32, Pal::Ink);
    switch (kind) {
    case 1:
        StraightPiece(c, true, 0, 31);
        break;
    case 2:
        StraightPiece(c, false, 0, 31);
        break;
    case 3:
        Bend(c, 32, 32);
        break;
    case 4:
        Bend(c, 0, 32);
        break;
    case 5:
        Bend(c, 32, 0);
        break;
    case 6:
        Bend(c, 0, 0);
        break;
    case 7:
        StraightPiece(c, false, 16, 31);
        StraightPiece(c, true, 0, 31);
        Coupling(c);
        break;
    case 8:
        StraightPiece(c, false, 0, 31);
        StraightPiece(c, true, 0, 31);
        Coupling(c);
        break;
    default:
        break;
    }
    for (Side side : {Left, Right, Up, Down})
        if (sides & side)
            Flange(c, side);
    // The transparent pieces get the dark edge that the opaque ones have from their ground.
    if (!opaque)
        c.Outline(Pal::Ink);
}
