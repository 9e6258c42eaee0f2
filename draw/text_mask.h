#pragma once
#include <cstdint>
#include <vector>

namespace mapedit {

// Text rasterised by the platform's outline font: one coverage byte per pixel.
struct TTextMask {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Alpha;
};

} // namespace mapedit
