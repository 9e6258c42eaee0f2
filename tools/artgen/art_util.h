#pragma once

#include "canvas.h"
#include "palette.h"

#include <cmath>
#include <numbers>

// Shared helpers of the painters.
namespace Art {

inline constexpr double Pi = std::numbers::pi;

// Phase of a frame in a looping series, 0 <= phase < 1.
inline double Phase(int frame, int count) {
    return static_cast<double>(frame) / count;
}

inline int Round(double v) {
    return static_cast<int>(std::lround(v));
}

} // namespace Art
