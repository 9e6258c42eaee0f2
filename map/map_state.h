#pragma once
#include "map/map_geometry.h"
#include "map/map_grid.h"

#include <cstdint>

// The map's cells as values: what a cell holds, a whole map with its view as a load brings it
// in and an undo step puts it back, and one change of a cell. The editor's TMapState
// (editing/map_state.h) holds these together with the sprites that show them; nothing here
// knows of sprites or pixels.

namespace mapedit {

// Which of its code's two pictures an object shows: a loaded map gives fire, presses, shocks,
// cartridges and the crown a different frame from the one placing gives them, so the code alone
// does not say what the user saw. Meaningless for a cell without an object.
enum class TCellPicture : std::uint8_t { Loaded, Placed };

// What one cell holds as the user sees it: its code and its object's picture.
struct TCellContent {
    std::uint16_t Code = 0;
    TCellPicture Picture = TCellPicture::Loaded;
    friend bool operator==(const TCellContent&, const TCellContent&) = default;
};

// A whole map with its view, as a load brings it in and as an undo step puts it back. A load
// leaves every picture Loaded.
struct TMapSnapshot {
    int Width = 0;
    int Height = 0;
    TMapGrid<std::uint16_t> Codes;
    TMapGrid<TCellPicture> Pictures;
    int ScrollMapX = 0;
    int ScrollMapY = 0;
};

// One cell changed by placing, erasing or SetCell: its code and picture before and after.
struct TCellChange {
    int Column;
    int Row;
    std::uint16_t OldCode;
    std::uint16_t NewCode;
    TCellPicture OldPicture = TCellPicture::Loaded;
    TCellPicture NewPicture = TCellPicture::Loaded;
    bool operator==(const TCellChange&) const = default;
};

} // namespace mapedit
