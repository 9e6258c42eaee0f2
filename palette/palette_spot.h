#pragma once
#include "map/object_catalogue.h"

#include <cstdint>
#include <optional>

namespace mapedit {

// Where the palette offers a code: the tab whose page shows it and its slot on that page.
struct TPaletteSpot {
    int Tab = 1;
    int Slot = 1;
    friend bool operator==(const TPaletteSpot&, const TPaletteSpot&) = default;
};

// The tab (1..3) and slot (1..22) that choose `code`, the inverse of PaletteCode; none for an
// empty cell (0) or a code above the palette's last (66), which no slot offers.
constexpr std::optional<TPaletteSpot> PaletteSpotOfCode(std::uint32_t code) {
    if (code < 1 || code > static_cast<std::uint32_t>(LastPaletteCode)) {
        return std::nullopt;
    }
    const int index = static_cast<int>(code) - 1;
    return TPaletteSpot{index / 22 + 1, index % 22 + 1};
}

} // namespace mapedit
