#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

// A 24-bit colour as it is stored in the picture files.
struct Rgb {
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;

    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The editor compares colour keys on a 16-bit display, after dropping the low bits.
constexpr std::uint16_t ToRgb565(Rgb c) {
    return static_cast<std::uint16_t>(((c.R >> 3) << 11) | ((c.G >> 2) << 5) | (c.B >> 3));
}

// Delphi TColor: red in the lowest byte, then green, then blue.
constexpr Rgb FromTColor(std::uint32_t color) {
    return {static_cast<std::uint8_t>(color & 0xff), static_cast<std::uint8_t>((color >> 8) & 0xff),
            static_cast<std::uint8_t>((color >> 16) & 0xff)};
}

constexpr Rgb Hex(std::uint32_t rgb) {
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>((rgb >> 8) & 0xff),
            static_cast<std::uint8_t>(rgb & 0xff)};
}

struct PointF {
    double X = 0;
    double Y = 0;
};

// Three tones of one material, lit from the top left.
struct Ramp {
    Rgb Shadow;
    Rgb Base;
    Rgb Light;
};

// Calls f(x, y, dx, dy) for every pixel whose centre lies inside the ellipse, with (dx, dy) the
// centre's position in units of the radii.
template <typename F> void ForEachEllipsePixel(double cx, double cy, double rx, double ry, F&& f) {
    if (rx <= 0 || ry <= 0)
        return;
    for (int y = static_cast<int>(std::floor(cy - ry)); y <= static_cast<int>(std::ceil(cy + ry));
         ++y) {
        for (int x = static_cast<int>(std::floor(cx - rx));
             x <= static_cast<int>(std::ceil(cx + rx)); ++x) {
            const double dx = (x + 0.5 - cx) / rx;
            const double dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0)
                f(x, y, dx, dy);
        }
    }
}

// A drawing surface that remembers which pixels belong to the figure, so that everything
// left unpainted becomes the picture's transparent colour when the picture is finished.
class Canvas {
public:
    Canvas(int width, int height);

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_Width && y < m_Height; }

    void Put(int x, int y, Rgb c);
    void Erase(int x, int y);
    bool IsSet(int x, int y) const;
    Rgb At(int x, int y) const;

    void FillRect(int x, int y, int w, int h, Rgb c);
    void FrameRect(int x, int y, int w, int h, Rgb c);
    void HLine(int x0, int x1, int y, Rgb c);
    void VLine(int x, int y0, int y1, Rgb c);
    void Line(int x0, int y0, int x1, int y1, Rgb c);
    void ThickLine(double x0, double y0, double x1, double y1, double width, Rgb c);
    void FillEllipse(double cx, double cy, double rx, double ry, Rgb c);
    void FillCircle(double cx, double cy, double r, Rgb c) { FillEllipse(cx, cy, r, r, c); }
    void FillPolygon(std::span<const PointF> points, Rgb c);

    // A lit ellipse: highlight towards the top left, shadow towards the bottom right.
    void ShadedEllipse(double cx, double cy, double rx, double ry, const Ramp& ramp);
    // A lit box: light top and left edge, shadow bottom and right edge.
    void BevelRect(int x, int y, int w, int h, const Ramp& ramp, int edge = 1);

    // Paints every unpainted pixel that touches the figure (4-neighbours, or 8 with
    // diagonal) in the outline colour.
    void Outline(Rgb c, bool diagonal = false);
    // The outline of a dark figure, which would sink into the dark map: the edge that faces
    // away from the light (below and right of the figure) is drawn in a lighter rim tone.
    void RimOutline(Rgb c, Rgb rim);
    // Repaints the figure's pixels of one colour in another.
    void Recolor(Rgb from, Rgb to);
    // Copies the painted pixels of another canvas with its top-left corner at (x, y).
    void Blit(const Canvas& src, int x, int y);
    void FlipHorizontal();
    // Fills the unpainted openings inside the figure that are too small to be meant (no
    // 2 x 2 block): on the map they would read as specks of backdrop.
    void ClosePinholes();

private:
    int m_Width;
    int m_Height;
    std::vector<Rgb> m_Pixels;
    std::vector<std::uint8_t> m_Set;
};

// A small deterministic generator, so that every run draws the same speckles and arcs.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : m_State(seed * 2654435761u + 0x9e3779b9u) {
        if (m_State == 0)
            m_State = 1;
    }
    std::uint32_t Next();
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }
    double Unit() { return (Next() & 0xffffff) / double(0x1000000); }

private:
    std::uint32_t m_State;
};
