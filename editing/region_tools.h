#pragma once
#include "map/map_geometry.h"
#include "map/map_grid.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The region tools of the map view: the line of a mouse stroke, rectangles, the flood fill,
// copy and paste, and the pick. Each is a pure function over the map's codes that returns the
// cells it would change, so the map's owner applies them as one undo step; none of them knows
// the screen, the sprites or the undo log.
//
// Sections: cells and the map - the line of a stroke - painting and erasing cells -
// rectangles - the fill - copy and paste - the pick - applying changes

namespace mapedit {

// ---------------------------------------------------------------------------------------------
// Cells and the map

// A cell by column and row, counted from 1 like the map's grid (the geometry's TCell); a cell
// outside the map is allowed where a function says so (a pointer beyond a small map).
using TCellPos = TCell;

// One cell a tool changes: its code before and after. Only cells whose code really changes are
// listed, each at most once, so the list applied backwards restores the map exactly.
struct TRegionChange {
    int Column = 0;
    int Row = 0;
    std::uint16_t OldCode = 0;
    std::uint16_t NewCode = 0;
    friend bool operator==(const TRegionChange&, const TRegionChange&) = default;
};
using TRegionChanges = std::vector<TRegionChange>;

// ---------------------------------------------------------------------------------------------
// The line of a stroke

// The cells of the line from cell `from` to cell `to` (centre to centre), both included, in
// order from `from`, as a 4-connected line: each cell shares a side with the one before, so a
// fast diagonal drag paints a closed wall or ladder with no corner gap for a player to slip
// through. Where the segment passes exactly through a cell corner, one of the two cells beside
// it is taken. Cells outside the map (width x height) are left out; an end farther than 256
// cells beyond the largest map is first pulled to that distance, so the work stays bounded.
std::vector<TCellPos> LineCells(TCellPos from, TCellPos to, int width, int height);

// ---------------------------------------------------------------------------------------------
// Painting and erasing cells

// Every empty cell (code 0) among `cells` gets `code`; occupied cells keep their object, as with
// the keys. Nothing for a code without an object (0, 47..66 and above), which the keys do not
// place either. Cells outside the map and repeated cells are skipped.
TRegionChanges PaintCells(const TMapCodes& map, std::span<const TCellPos> cells,
                          std::uint16_t code);

// Every occupied cell among `cells` becomes empty. Cells outside the map and repeated cells are
// skipped.
TRegionChanges EraseCells(const TMapCodes& map, std::span<const TCellPos> cells);

// ---------------------------------------------------------------------------------------------
// Rectangles

// A rectangle of cells, both corners included.
struct TCellRect {
    int Left = 1;
    int Top = 1;
    int Right = 0;
    int Bottom = 0;
    int Columns() const { return Right - Left + 1; }
    int Rows() const { return Bottom - Top + 1; }
    friend bool operator==(const TCellRect&, const TCellRect&) = default;
};

// The rectangle with corners `a` and `b` in any order, clipped to the map; none when it lies
// wholly outside the map.
std::optional<TCellRect> RectFromCorners(TCellPos a, TCellPos b, int width, int height);

// The rectangle's empty cells get `code` (nothing for a code without an object); occupied cells
// keep their object. Row by row.
TRegionChanges FillRect(const TMapCodes& map, TCellPos a, TCellPos b, std::uint16_t code);

// Every occupied cell of the rectangle becomes empty. Row by row.
TRegionChanges EraseRect(const TMapCodes& map, TCellPos a, TCellPos b);

// ---------------------------------------------------------------------------------------------
// The fill

// The empty area around `start` (code 0 cells reached through shared sides, within the map)
// gets `code`. Nothing when `start` is occupied or outside the map, or for a code without an
// object. Iterative, each cell looked at a bounded number of times.
TRegionChanges FloodFill(const TMapCodes& map, TCellPos start, std::uint16_t code);

// ---------------------------------------------------------------------------------------------
// Copy and paste

// A copied rectangle of codes, empty cells (0) included, row by row.
struct TMapRegion {
    int Columns = 0;
    int Rows = 0;
    std::vector<std::uint16_t> Codes;

    bool Empty() const { return Columns <= 0 || Rows <= 0; }
    std::uint16_t Code(int column, int row) const { // 1-based within the region
        return Codes[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(Columns) +
                     static_cast<std::size_t>(column - 1)];
    }
    // Cells of the region that hold an object code.
    int OccupiedCells() const;
};

// The codes of the rectangle with corners `a` and `b`, clipped to the map; an empty region when
// it lies wholly outside.
TMapRegion CopyRegion(const TMapCodes& map, TCellPos a, TCellPos b);

// The region laid with its top-left cell on `topLeft`: each of its non-empty cells replaces what
// the map cell under it holds; its empty cells leave the map as it is; what falls beyond the
// map's edges is dropped. Codes are copied as they are, codes without an object included.
TRegionChanges PasteRegion(const TMapCodes& map, const TMapRegion& region, TCellPos topLeft);

// ---------------------------------------------------------------------------------------------
// The pick

// The code in `cell`, or none outside the map. The palette page that offers a code:
// PaletteSpotOfCode (palette/palette_spot.h).
std::optional<std::uint16_t> PickCode(const TMapCodes& map, TCellPos cell);

// ---------------------------------------------------------------------------------------------
// Applying changes

// Writes the changes' new codes into `codes` (or, backwards, their old codes in reverse order):
// what the map's owner does through its own cell setter, for tests and benchmarks.
void ApplyRegionChanges(TMapGrid<std::uint16_t>& codes, std::span<const TRegionChange> changes);
void RevertRegionChanges(TMapGrid<std::uint16_t>& codes, std::span<const TRegionChange> changes);

} // namespace mapedit
