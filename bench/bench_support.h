#pragma once
#include "app/form.h"
#include "map/map_state.h"
#include "map/object_catalogue.h"

#include <chrono>
#include <cstdint>

// What the benchmarks share: the full map (128 x 80 cells, every one an object, the codes cycling
// through all 46 objects so that every map picture is drawn), the clock for timing by hand, and
// the number of repetitions a median is taken over.

namespace mapedit::bench {

using TClock = std::chrono::steady_clock;

inline double Seconds(TClock::time_point from, TClock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

inline std::uint16_t FullMapCode(int column, int row) {
    const int cell = (row - 1) * MaxMapWidth + (column - 1);
    return static_cast<std::uint16_t>(FirstObjectCode + cell % LastObjectCode);
}

inline TMapGrid<std::uint16_t> FullMapCodes() {
    TMapGrid<std::uint16_t> codes;
    for (int r = 1; r <= MaxMapHeight; ++r) {
        for (int c = 1; c <= MaxMapWidth; ++c) {
            codes(c, r) = FullMapCode(c, r);
        }
    }
    return codes;
}

// The full map with the view at its top-left.
inline TMapSnapshot FullMap() {
    TMapSnapshot map;
    map.Width = MaxMapWidth;
    map.Height = MaxMapHeight;
    map.Codes = FullMapCodes();
    return map;
}

// Makes the full map the form's map, as a load does.
inline void FillFullMap(TForm1& form) {
    form.ReplaceMap(FullMap());
}

// Every budget benchmark reports its median over this many repetitions.
constexpr int Repetitions = 10;

} // namespace mapedit::bench
