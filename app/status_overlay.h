#pragma once
#include "draw/canvas.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mapedit {

// What the status lines show, read from the editor at the end of a tick.
struct TStatusValues {
    int TicksPerSecond = 0;
    int MouseX = 0;
    int MouseY = 0;
    int PosX = 0;
    int PosY = 0;
    int ButtonN = 0;
    int Interval = 0;
    std::uint16_t CellCode = 0;
    std::string Paste;
    int ScrollMapX = 0;
    int ScrollMapY = 0;
    bool MouseDown = false;
    std::array<std::uint8_t, 4> Active{};
};

// Writes the diagnostic status lines over the left of the tool panel in fuchsia, with a clear
// background, in the overlay's bitmap face.
void WriteStatusOverlay(TCanvas& canvas, const TStatusValues& values);

// Appends to key everything WriteStatusOverlay's pixels depend on: equal keys write equal pixels.
void AppendStatusKey(const TStatusValues& values, std::vector<std::uint64_t>& key);

} // namespace mapedit
