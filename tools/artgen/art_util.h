#pragma once

#include "canvas.h"
#include "palette.h"

#include <cmath>
#include <numbers>

// Shared helpers of the painters.
namespace Art {

inline constexpr double Pi = std::numbers::pi;

// Phase of a frame in a looping series, 0 <= phase < 1.
inline double Phase(int frame, int count) { return static_cast<double>(frame) / count; }

inline int Round(double v) { return static_cast<int>(std::lround(v)); }

// A plain stand-in figure, kept for pictures still waiting for their drawing.
inline void Placeholder(Canvas& c, Rgb color, int frame = 0) {
    c.FillRect(3, 3, c.Width() - 6, c.Height() - 6, color);
    c.FrameRect(3, 3, c.Width() - 6, c.Height() - 6, Pal::Ink);
    c.FillRect(5 + frame % 8 * 2, 5, 2, 2, Pal::Ink);
}

} // namespace Art
