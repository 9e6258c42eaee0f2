#include "art.h"
#include "art_util.h"

#include <algorithm>
#include <cmath>

using namespace Art;

// The application icon: a window onto a small map in the editor. A brick floor and ledge,
// a ladder between them, player I on the floor, a key on the ledge, and the yellow cell
// cursor with the pointer over an empty cell of the dark grid. Cells are 15 pixels, a
// little under half the map's, so four of them fill the window of the 64 x 64 icon; the
// 48 x 48 icon shows three by three cells of the same scene, and the larger icons are the
// 64 x 64 one enlarged pixel for pixel, as pixel art is.
//
// [SECTION] Shape and bezel
// [SECTION] Map cells
// [SECTION] Figures, cursor and pointer

namespace {

constexpr int Window = 2; // the map window starts 2 pixels in, after outline and bezel
constexpr int CellSize = 15;

// [SECTION] Shape and bezel

// How far a pixel's centre lies inside the rounded square (negative: outside), and the
// outward direction of the nearest edge.
struct EdgeDistance {
    double Depth;
    double NormalX;
    double NormalY;
};

// The radius of the rounded corners.
int CornerOf(int size) {
    return size >= 64 ? 7 : 5;
}

EdgeDistance DistanceToEdge(int x, int y, int size) {
    const int corner = CornerOf(size);
    const double px = x + 0.5;
    const double py = y + 0.5;
    const double qx = std::clamp(px, double(corner), double(size - corner));
    const double qy = std::clamp(py, double(corner), double(size - corner));
    const double vx = px - qx;
    const double vy = py - qy;
    if (vx != 0 && vy != 0) {
        const double r = std::hypot(vx, vy);
        return {corner - r, vx / r, vy / r};
    }
    // Along a straight side: the nearest of the four.
    const double sides[4] = {px, size - px, py, size - py};
    const int nearest = static_cast<int>(std::min_element(sides, sides + 4) - sides);
    const double normals[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    return {sides[nearest], normals[nearest][0], normals[nearest][1]};
}

Rgb BezelTone(const EdgeDistance& e) {
    // A dark outline so the icon holds on light desktops, then a one-pixel steel ridge lit
    // from the top left like the tool panel.
    if (e.Depth < 1)
        return Pal::Ink;
    const double lit = -0.6 * e.NormalX - 0.8 * e.NormalY;
    return lit > 0.3 ? Pal::SkyBlue : lit < -0.3 ? Pal::Indigo : Pal::SeaBlue;
}

void PaintGrid(Canvas& c) {
    // The empty map: the backdrop and the ruler's line along the top and left of every cell.
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            const int u = x - Window;
            const int v = y - Window;
            c.Put(x, y, u % CellSize == 0 || v % CellSize == 0 ? Pal::Indigo : Pal::Ink);
        }
}

// Drawn last, so nothing on the map spills over the rim or the rounded corners.
void PaintBezel(Canvas& c) {
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            const EdgeDistance e = DistanceToEdge(x, y, c.Width());
            if (e.Depth < 0)
                c.Erase(x, y);
            else if (e.Depth < Window)
                c.Put(x, y, BezelTone(e));
        }
}

// [SECTION] Map cells

int CellX(int col) {
    return Window + col * CellSize;
}

int CellY(int row) {
    return Window + row * CellSize;
}

void PaintBrickCells(Canvas& c, int col0, int col1, int row) {
    // Courses of 9 x 4 bricks on a pattern anchored to the window, so walls of several
    // cells run on without a seam; light on each brick's top and left.
    for (int y = CellY(row); y < CellY(row) + CellSize; ++y)
        for (int x = CellX(col0); x < CellX(col1) + CellSize; ++x) {
            const int v = y - Window;
            const int course = v / 5;
            const int u = x - Window + (course % 2 == 0 ? 0 : 5);
            const int across = u % 10;
            const int down = v % 5;
            Rgb tone = Pal::Red;
            if (down == 0 || across == 0)
                tone = Pal::DarkGrey;
            else if (down == 4 || across == 9)
                tone = Pal::DarkBrown;
            else if (down == 1 || across == 1)
                tone = Pal::Pink;
            c.Put(x, y, tone);
        }
}

void PaintLadderCells(Canvas& c, int col, int row0, int row1) {
    Canvas ladder(c.Width(), c.Height());
    const int left = CellX(col);
    for (int y = CellY(row0); y < CellY(row1) + CellSize; ++y) {
        for (int rail : {left + 2, left + 11}) {
            ladder.Put(rail, y, Pal::Tan);
            ladder.Put(rail + 1, y, Pal::DarkBrown);
        }
        if ((y - Window) % 5 == 2)
            ladder.HLine(left + 4, left + 10, y, Pal::Tan);
        if ((y - Window) % 5 == 3)
            ladder.HLine(left + 4, left + 10, y, Pal::Brown);
    }
    ladder.Outline(Pal::Ink);
    c.Blit(ladder, 0, 0);
}

// [SECTION] Figures, cursor and pointer

void PaintPlayerFigure(Canvas& c, int col, int row) {
    // Player I at icon scale: blue helmet and suit, visor towards the ladder, a small gun.
    Canvas f(CellSize, CellSize);
    f.FillRect(5, 1, 6, 2, Pal::RoyalBlue); // helmet
    f.HLine(5, 9, 1, Pal::SkyBlue);
    f.FillRect(5, 3, 5, 3, Pal::Skin); // face
    f.HLine(8, 9, 4, Pal::Cyan);       // visor
    f.FillRect(4, 6, 7, 4, Pal::RoyalBlue);
    f.VLine(4, 6, 9, Pal::SkyBlue);
    f.VLine(10, 6, 9, Pal::SeaBlue);
    f.VLine(7, 6, 8, Pal::Ice); // the numeral I on the chest
    f.HLine(4, 10, 10, Pal::DarkBrown);
    f.Put(7, 10, Pal::Yellow);
    f.FillRect(11, 7, 3, 1, Pal::Charcoal); // gun in the front hand
    f.Put(11, 8, Pal::Skin);
    f.FillRect(5, 11, 2, 2, Pal::SeaBlue); // legs and boots
    f.FillRect(8, 11, 2, 2, Pal::SeaBlue);
    f.HLine(4, 6, 13, Pal::Charcoal);
    f.HLine(8, 10, 13, Pal::Charcoal);
    f.Outline(Pal::Ink);
    c.Blit(f, CellX(col), CellY(row) + 1);
}

void PaintKeyOnLedge(Canvas& c, int col, int row) {
    // The golden key lying on the ledge: a round bow at the left, the bit hanging below
    // the shaft at the right.
    Canvas key(CellSize, CellSize);
    key.ShadedEllipse(5.5, 9.5, 3.5, 3.5, {Pal::Orange, Pal::Yellow, Pal::Yellow});
    key.FillCircle(5.5, 9.5, 1.3, Pal::Ink);
    key.Put(4, 7, Pal::Ice);
    key.HLine(9, 13, 9, Pal::Yellow);
    key.HLine(9, 13, 10, Pal::Orange);
    key.Put(10, 11, Pal::Yellow);
    key.FillRect(12, 11, 2, 2, Pal::Yellow);
    key.Put(13, 12, Pal::Orange);
    key.Outline(Pal::Ink);
    c.Blit(key, CellX(col), CellY(row));
}

void PaintCursorFrame(Canvas& c, int col, int row) {
    // The cell cursor: a yellow frame with a dark inner line and heavier corners.
    const int x0 = CellX(col);
    const int y0 = CellY(row);
    const int x1 = x0 + CellSize - 1;
    const int y1 = y0 + CellSize - 1;
    c.FrameRect(x0 + 1, y0 + 1, CellSize - 2, CellSize - 2, Pal::Ink);
    c.FrameRect(x0, y0, CellSize, CellSize, Pal::Yellow);
    for (int k = 0; k < 3; ++k) {
        c.Put(x0 + 1 + k, y0 + 1, Pal::Yellow);
        c.Put(x0 + 1, y0 + 1 + k, Pal::Yellow);
        c.Put(x1 - 1 - k, y0 + 1, Pal::Yellow);
        c.Put(x1 - 1, y0 + 1 + k, Pal::Yellow);
        c.Put(x0 + 1 + k, y1 - 1, Pal::Yellow);
        c.Put(x0 + 1, y1 - 1 - k, Pal::Yellow);
        c.Put(x1 - 1 - k, y1 - 1, Pal::Yellow);
        c.Put(x1 - 1, y1 - 1 - k, Pal::Yellow);
    }
}

void PaintPointerArrow(Canvas& c, int tipX, int tipY) {
    // The editor's own small pointer, its hot spot on the tip.
    Canvas arrow(16, 16);
    PaintSmallPointer(arrow);
    c.Blit(arrow, tipX, tipY);
}

} // namespace

void PaintAppIcon(Canvas& c) {
    const int size = c.Width();
    if (size > 64) {
        Canvas small(64, 64);
        PaintAppIcon(small);
        const int scale = size / 64;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (small.IsSet(x / scale, y / scale))
                    c.Put(x, y, small.At(x / scale, y / scale));
        return;
    }
    PaintGrid(c);
    if (size == 48) {
        // Three by three cells: the floor, a ledge with the key, player I on the floor
        // beside it under the cursor and the pointer, and the ladder at the right.
        PaintBrickCells(c, 0, 2, 2);
        PaintBrickCells(c, 0, 0, 1);
        PaintLadderCells(c, 2, 0, 1);
        PaintKeyOnLedge(c, 0, 0);
        PaintPlayerFigure(c, 1, 1);
        PaintCursorFrame(c, 1, 0);
        PaintPointerArrow(c, 24, 7);
    } else {
        PaintBrickCells(c, 0, 3, 3); // the floor
        PaintBrickCells(c, 0, 1, 1); // a ledge
        PaintLadderCells(c, 2, 1, 2);
        PaintKeyOnLedge(c, 0, 0);
        PaintPlayerFigure(c, 1, 2);
        PaintCursorFrame(c, 3, 1);
        PaintPointerArrow(c, 54, 24);
    }
    PaintBezel(c);
}
