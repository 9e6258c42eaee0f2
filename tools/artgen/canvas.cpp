/*
 * Implements the drawing surface as two parallel row-major arrays: the colours, and a mask of
 * which pixels are painted. The shape methods paint through Put, which clips at the edges and
 * marks the mask, so they may be given coordinates outside the canvas. Fractional shapes test the
 * pixel centre at (x + 0.5, y + 0.5). Outlines and pinhole filling read the mask, so they depend
 * on what was painted before them. The random generator at the end is independent of the canvas.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>

Canvas::Canvas(int width, int height)
    : m_Width(width), m_Height(height), m_Pixels(static_cast<size_t>(width * height)),
      m_Set(static_cast<size_t>(width * height), 0) {}

void Canvas::Put(int x, int y, Rgb c) {
    if (!Inside(x, y))
        return;
    m_Pixels[static_cast<size_t>(y * m_Width + x)] = c;
    m_Set[static_cast<size_t>(y * m_Width + x)] = 1;
}

// Only the mask is cleared; the old colour stays in m_Pixels. Code that reads colours must
// therefore ask the mask first, as Recolor and Blit do.
void Canvas::Erase(int x, int y) {
    if (Inside(x, y))
        m_Set[static_cast<size_t>(y * m_Width + x)] = 0;
}

bool Canvas::IsSet(int x, int y) const {
    return Inside(x, y) && m_Set[static_cast<size_t>(y * m_Width + x)] != 0;
}

// Unlike IsSet this does not check the bounds, so the caller must pass a position inside the
// canvas. For an unpainted pixel it returns whatever is stored: black at first, or the colour from
// before an Erase.
Rgb Canvas::At(int x, int y) const {
    return m_Pixels[static_cast<size_t>(y * m_Width + x)];
}

void Canvas::FillRect(int x, int y, int w, int h, Rgb c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            Put(i, j, c);
}

void Canvas::FrameRect(int x, int y, int w, int h, Rgb c) {
    HLine(x, x + w - 1, y, c);
    HLine(x, x + w - 1, y + h - 1, c);
    VLine(x, y, y + h - 1, c);
    VLine(x + w - 1, y, y + h - 1, c);
}

void Canvas::HLine(int x0, int x1, int y, Rgb c) {
    for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x)
        Put(x, y, c);
}

void Canvas::VLine(int x, int y0, int y1, Rgb c) {
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
        Put(x, y, c);
}

// Bresenham's line in all directions, both end points included. From (0, 0) to (2, 1), dx is 2, dy
// is -1 and err starts at 1; the painted pixels are (0, 0), (1, 1) and (2, 1).
void Canvas::Line(int x0, int y0, int x1, int y1, Rgb c) {
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    while (true) {
        Put(x0, y0, c);
        if (x0 == x1 && y0 == y1)
            break;
        // Both tests below must use the error from before either step; that lets one pass move in
        // x and y together for a diagonal step.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void Canvas::ThickLine(double x0, double y0, double x1, double y1, double width, Rgb c) {
    const double len2 = (x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0);
    const double r = width / 2;
    const int left = static_cast<int>(std::floor(std::min(x0, x1) - r));
    const int right = static_cast<int>(std::ceil(std::max(x0, x1) + r));
    const int top = static_cast<int>(std::floor(std::min(y0, y1) - r));
    const int bottom = static_cast<int>(std::ceil(std::max(y0, y1) + r));
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const double px = x + 0.5;
            const double py = y + 0.5;
            // t is the place of the nearest point on the segment, 0 at the start and 1 at the end.
            // The clamp gives the line round ends. A segment of no length keeps t at 0 and becomes
            // a dot of diameter width.
            double t = len2 > 0 ? ((px - x0) * (x1 - x0) + (py - y0) * (y1 - y0)) / len2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            const double qx = x0 + t * (x1 - x0) - px;
            const double qy = y0 + t * (y1 - y0) - py;
            if (qx * qx + qy * qy <= r * r)
                Put(x, y, c);
        }
    }
}

void Canvas::FillEllipse(double cx, double cy, double rx, double ry, Rgb c) {
    ForEachEllipsePixel(cx, cy, rx, ry, [&](int x, int y, double, double) { Put(x, y, c); });
}

void Canvas::ShadedEllipse(double cx, double cy, double rx, double ry, const Ramp& ramp) {
    ForEachEllipsePixel(cx, cy, rx, ry, [&](int x, int y, double dx, double dy) {
        // Shade as a dome lit from the top left and a little from the front.
        const double nz = std::sqrt(1.0 - (dx * dx + dy * dy));
        // At the centre nz is 1 and light is 0.67, which gives Base. At dx = dy = -0.5 light is
        // about 0.99, so Light; at dx = dy = 0.5 it is about -0.05, so Shadow.
        const double light = -0.48 * dx - 0.56 * dy + 0.67 * nz;
        Rgb c = ramp.Base;
        if (light > 0.8)
            c = ramp.Light;
        else if (light < 0.3)
            c = ramp.Shadow;
        Put(x, y, c);
    });
}

// Each pass draws one ring further in. The shadow lines start one pixel late, which leaves the top
// right and bottom left corners light.
void Canvas::BevelRect(int x, int y, int w, int h, const Ramp& ramp, int edge) {
    FillRect(x, y, w, h, ramp.Base);
    for (int e = 0; e < edge; ++e) {
        HLine(x + e, x + w - 1 - e, y + e, ramp.Light);
        VLine(x + e, y + e, y + h - 1 - e, ramp.Light);
        HLine(x + e + 1, x + w - 1 - e, y + h - 1 - e, ramp.Shadow);
        VLine(x + w - 1 - e, y + e + 1, y + h - 1 - e, ramp.Shadow);
    }
}

// Even-odd scanline fill: each row is cut with every edge, and the spans between pairs of sorted
// crossings are painted. The last point joins the first, so callers need not repeat it.
void Canvas::FillPolygon(std::span<const PointF> points, Rgb c) {
    if (points.size() < 3)
        return;
    double top = points[0].Y;
    double bottom = points[0].Y;
    for (const auto& p : points) {
        top = std::min(top, p.Y);
        bottom = std::max(bottom, p.Y);
    }
    std::vector<double> crossings;
    for (int y = static_cast<int>(std::floor(top)); y <= static_cast<int>(std::ceil(bottom)); ++y) {
        const double py = y + 0.5;
        crossings.clear();
        for (size_t i = 0; i < points.size(); ++i) {
            const PointF a = points[i];
            const PointF b = points[(i + 1) % points.size()];
            // One end counts and the other does not, so a corner lying exactly on the scanline
            // cannot leave an odd number of crossings. Horizontal edges never pass the test, which
            // also keeps the division below from having a zero divisor.
            if ((a.Y <= py && b.Y > py) || (b.Y <= py && a.Y > py))
                crossings.push_back(a.X + (py - a.Y) / (b.Y - a.Y) * (b.X - a.X));
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Starts at the first pixel whose centre is not left of the span. Crossings 1.2 and
            // 3.6 paint x = 1 to 3, with centres 1.5 to 3.5.
            for (int x = static_cast<int>(std::ceil(crossings[i] - 0.5));
                 x + 0.5 <= crossings[i + 1]; ++x)
                Put(x, y, c);
        }
    }
}

void Canvas::Outline(Rgb c, bool diagonal) {
    // Edge pixels are collected first and painted after the scan. Painting at once would mark them
    // as figure, and the outline would spread into the pixels scanned next.
    std::vector<int> edge;
    for (int y = 0; y < m_Height; ++y) {
        for (int x = 0; x < m_Width; ++x) {
            if (IsSet(x, y))
                continue;
            bool touches = IsSet(x - 1, y) || IsSet(x + 1, y) || IsSet(x, y - 1) || IsSet(x, y + 1);
            if (diagonal)
                touches = touches || IsSet(x - 1, y - 1) || IsSet(x + 1, y - 1) ||
                          IsSet(x - 1, y + 1) || IsSet(x + 1, y + 1);
            if (touches)
                edge.push_back(y * m_Width + x);
        }
    }
    for (int i : edge)
        Put(i % m_Width, i / m_Width, c);
}

void Canvas::RimOutline(Rgb c, Rgb rim) {
    std::vector<std::pair<int, Rgb>> edge;
    for (int y = 0; y < m_Height; ++y) {
        for (int x = 0; x < m_Width; ++x) {
            if (IsSet(x, y) ||
                !(IsSet(x - 1, y) || IsSet(x + 1, y) || IsSet(x, y - 1) || IsSet(x, y + 1)))
                continue;
            // Which way the figure lies from this edge pixel: rim where it lies up and left.
            int towards = 0;
            // Below a flat bottom edge the three figure pixels have dy = -1 and sum to -3, so the
            // rim tone is used. Above a flat top edge the sum is 3, and a tie of 0 also takes the
            // plain colour.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (IsSet(x + dx, y + dy))
                        towards += dx + dy;
            edge.emplace_back(y * m_Width + x, towards < 0 ? rim : c);
        }
    }
    for (const auto& [i, color] : edge)
        Put(i % m_Width, i / m_Width, color);
}

void Canvas::Recolor(Rgb from, Rgb to) {
    for (size_t i = 0; i < m_Pixels.size(); ++i)
        if (m_Set[i] && m_Pixels[i] == from)
            m_Pixels[i] = to;
}

void Canvas::Blit(const Canvas& src, int x, int y) {
    for (int j = 0; j < src.Height(); ++j)
        for (int i = 0; i < src.Width(); ++i)
            if (src.IsSet(i, j))
                Put(x + i, y + j, src.At(i, j));
}

// Colour and mask are swapped together so that they stay matched. With an odd width the middle
// column keeps its place: width 5 swaps 0 with 4 and 1 with 3.
void Canvas::FlipHorizontal() {
    for (int y = 0; y < m_Height; ++y) {
        for (int x = 0; x < m_Width / 2; ++x) {
            const size_t a = static_cast<size_t>(y * m_Width + x);
            const size_t b = static_cast<size_t>(y * m_Width + m_Width - 1 - x);
            std::swap(m_Pixels[a], m_Pixels[b]);
            std::swap(m_Set[a], m_Set[b]);
        }
    }
}

// Flood-fills each unpainted region over its 4-neighbours and paints those that are closed. A
// region counts as open, and is left alone, if it reaches the canvas border or holds an unpainted
// 2 x 2 block.
void Canvas::ClosePinholes() {
    std::vector<int> region(m_Pixels.size(), -1);
    std::vector<int> members;
    for (int start = 0; start < m_Width * m_Height; ++start) {
        if (region[static_cast<size_t>(start)] >= 0 || m_Set[static_cast<size_t>(start)])
            continue;
        members.clear();
        members.push_back(start);
        region[static_cast<size_t>(start)] = start;
        bool open = false;
        // The list doubles as the queue of the flood fill and grows inside the loop, so it is
        // walked by index; push_back may move its storage.
        for (size_t k = 0; k < members.size(); ++k) {
            const int x = members[k] % m_Width;
            const int y = members[k] / m_Width;
            open = open || x == 0 || y == 0 || x == m_Width - 1 || y == m_Height - 1;
            // Testing each member as the top left corner of a block finds every block in the
            // region. Inside is needed because IsSet is also false beyond the edge.
            open = open || (!IsSet(x + 1, y) && !IsSet(x, y + 1) && !IsSet(x + 1, y + 1) &&
                            Inside(x + 1, y + 1));
            const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& n : next) {
                if (!Inside(n[0], n[1]))
                    continue;
                const size_t i = static_cast<size_t>(n[1] * m_Width + n[0]);
                if (region[i] < 0 && !m_Set[i]) {
                    region[i] = start;
                    members.push_back(n[1] * m_Width + n[0]);
                }
            }
        }
        if (open)
            continue;
        // Take the colour of a painted neighbour, preferring the one above (the light side).
        for (int at : members) {
            const int x = at % m_Width;
            const int y = at / m_Width;
            for (auto [nx, ny] : {std::pair{x, y - 1}, {x - 1, y}, {x + 1, y}, {x, y + 1}})
                if (IsSet(nx, ny)) {
                    // Put marks the pixel as painted, so later members can copy from it. The first
                    // member has a painted pixel above it and each later one was reached from an
                    // earlier member, so a neighbour is always found.
                    Put(x, y, At(nx, ny));
                    break;
                }
        }
    }
}

// The steps are invertible, so a state other than zero never becomes zero; zero would repeat for
// ever, which is why the constructor replaces it. Changing a shift or the order changes every
// sequence drawn from a seed.
std::uint32_t Noise::Next() {
    // xorshift32: fixed arithmetic, the same on every machine and compiler.
    m_State ^= m_State << 13;
    m_State ^= m_State >> 17;
    m_State ^= m_State << 5;
    return m_State;
}
