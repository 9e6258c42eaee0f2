/*
 * Works out what an edit would change and returns it as a list of cells with old and new codes,
 * leaving the map as it is. The edits first bound the map's size to the grid, so their loops stay
 * inside it, and they leave out cells whose code would stay the same. ApplyRegionChanges and
 * RevertRegionChanges write such a list into a grid or take it back. Columns and rows count from
 * 1.
 */
#include "editing/region_tools.h"

#include "map/object_catalogue.h"

#include <algorithm>
#include <bitset>
#include <cstdlib>

namespace mapedit {

namespace {

constexpr std::size_t GridCells = static_cast<std::size_t>(MaxMapWidth) * MaxMapHeight;

// How far beyond the largest map a line's end may lie before it is pulled in.
constexpr int LineMargin = 256;

// Row by row from 0: cell (1, 1) gives 0 and the first cell of row 2 gives MaxMapWidth. The cell
// must lie in the grid, since column or row 0 would wrap to a huge index; callers test Contains
// first.
std::size_t CellIndex(TCellPos cell) {
    return static_cast<std::size_t>(cell.Row - 1) * MaxMapWidth +
           static_cast<std::size_t>(cell.Column - 1);
}

// The map's size as the grid can hold it: a size beyond the grid would index outside it.
TMapCodes Bounded(const TMapCodes& map) {
    // A negative size becomes 0, for which RectFromCorners finds no rectangle.
    return {std::clamp(map.Width, 0, MaxMapWidth), std::clamp(map.Height, 0, MaxMapHeight),
            map.Codes};
}

// PaintCells, FillRect and FloodFill return no changes for a code that is not in the catalogue.
bool PlacesObject(std::uint16_t code) {
    return FindObjectKind(code) != nullptr;
}

// Which cells of the grid a list has met already, so that a repeated cell is listed once.
class TSeenCells {
public:
    // True the first time a cell is seen.
    bool FirstTime(TCellPos cell) {
        const std::size_t index = CellIndex(cell);
        if (m_seen.test(index)) {
            return false;
        }
        m_seen.set(index);
        return true;
    }

private:
    std::bitset<GridCells> m_seen;
};

// `newCode` gets a cell's old code and returns the wanted one; returning the old code leaves the
// cell out of the list. The changes keep the order of `cells`.
template <typename NewCode>
TRegionChanges ChangeCells(const TMapCodes& map, std::span<const TCellPos> cells, NewCode newCode) {
    const TMapCodes bounded = Bounded(map);
    TRegionChanges changes;
    TSeenCells seen;
    for (const TCellPos cell : cells) {
        // Contains has to come first, because FirstTime indexes its bits by the cell. A repeated
        // cell would read the same old code again and be listed twice.
        if (!bounded.Contains(cell) || !seen.FirstTime(cell)) {
            continue;
        }
        const std::uint16_t old = bounded(cell);
        const std::uint16_t code = newCode(old);
        if (code != old) {
            changes.push_back({cell.Column, cell.Row, old, code});
        }
    }
    return changes;
}

// Like ChangeCells for a rectangle, but each cell is met once by the loops, so nothing has to be
// remembered.
template <typename NewCode>
TRegionChanges ChangeRect(const TMapCodes& map, TCellPos a, TCellPos b, NewCode newCode) {
    const TMapCodes bounded = Bounded(map);
    TRegionChanges changes;
    const std::optional<TCellRect> rect = RectFromCorners(a, b, bounded.Width, bounded.Height);
    if (!rect) {
        return changes;
    }
    changes.reserve(static_cast<std::size_t>(rect->Columns()) *
                    static_cast<std::size_t>(rect->Rows()));
    for (int row = rect->Top; row <= rect->Bottom; ++row) {
        for (int column = rect->Left; column <= rect->Right; ++column) {
            const std::uint16_t old = bounded.Codes(column, row);
            const std::uint16_t code = newCode(old);
            if (code != old) {
                changes.push_back({column, row, old, code});
            }
        }
    }
    return changes;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The line of a stroke

std::vector<TCellPos> LineCells(TCellPos from, TCellPos to, int width, int height) {
    // Bounds the length of the walk: the ends lie between -255 and the largest size + 256, however
    // far off the given cells are. An end that is pulled in can change the line's slope.
    const auto pull = [](TCellPos cell) {
        return TCellPos{std::clamp(cell.Column, 1 - LineMargin, MaxMapWidth + LineMargin),
                        std::clamp(cell.Row, 1 - LineMargin, MaxMapHeight + LineMargin)};
    };
    from = pull(from);
    to = pull(to);
    width = std::min(width, MaxMapWidth);
    height = std::min(height, MaxMapHeight);
    const auto inside = [&](TCellPos cell) {
        return cell.Column >= 1 && cell.Column <= width && cell.Row >= 1 && cell.Row <= height;
    };

    // Walk from centre to centre, one side-sharing step at a time: a step goes across whichever
    // cell border the segment meets first. `error` compares the two distances, scaled by 2 * dx
    // * dy so that it stays whole.
    const int dx = std::abs(to.Column - from.Column);
    const int dy = std::abs(to.Row - from.Row);
    const int stepX = to.Column > from.Column ? 1 : -1;
    const int stepY = to.Row > from.Row ? 1 : -1;
    // From (1, 1) to (3, 2), dx is 2, dy is 1 and the error starts at 1. The steps go to (2, 1)
    // with error -1, to (2, 2) with error 3, and to (3, 2).
    int error = dx - dy;
    TCellPos cell = from;
    std::vector<TCellPos> cells;
    cells.reserve(static_cast<std::size_t>(dx) + static_cast<std::size_t>(dy) + 1);
    // Takes exactly dx + dy steps, so the walk ends on `to`; equal ends give a single cell.
    for (int steps = dx + dy;; --steps) {
        // Cells off the map are skipped without ending the walk, since the line may still enter
        // the map further on.
        if (inside(cell)) {
            cells.push_back(cell);
        }
        if (steps == 0) {
            break;
        }
        // An error of 0 means the segment meets a corner, and the row then steps first: (1, 1) to
        // (2, 2) goes through (1, 2), while the way back goes through (2, 1).
        if (error > 0) {
            cell.Column += stepX;
            error -= 2 * dy;
        } else {
            cell.Row += stepY;
            error += 2 * dx;
        }
    }
    return cells;
}

// ---------------------------------------------------------------------------------------------
// Painting and erasing cells

TRegionChanges PaintCells(const TMapCodes& map, std::span<const TCellPos> cells,
                          std::uint16_t code) {
    if (!PlacesObject(code)) {
        return {};
    }
    // An occupied cell gets its own code back, so painting never replaces an object.
    return ChangeCells(map, cells, [code](std::uint16_t old) { return old == 0 ? code : old; });
}

TRegionChanges EraseCells(const TMapCodes& map, std::span<const TCellPos> cells) {
    return ChangeCells(map, cells, [](std::uint16_t) { return std::uint16_t{0}; });
}

// ---------------------------------------------------------------------------------------------
// Rectangles

std::optional<TCellRect> RectFromCorners(TCellPos a, TCellPos b, int width, int height) {
    // The corners may come in any order. (5, 2) and (3, 9) on a map of 10 by 6 give columns 3 to 5
    // and rows 2 to 6.
    TCellRect rect{std::max(std::min(a.Column, b.Column), 1), std::max(std::min(a.Row, b.Row), 1),
                   std::min(std::max(a.Column, b.Column), width),
                   std::min(std::max(a.Row, b.Row), height)};
    // A rectangle wholly off the map ends up reversed: columns 12 to 15 on a width of 10 give Left
    // 12 and Right 10.
    if (rect.Left > rect.Right || rect.Top > rect.Bottom) {
        return std::nullopt;
    }
    return rect;
}

TRegionChanges FillRect(const TMapCodes& map, TCellPos a, TCellPos b, std::uint16_t code) {
    if (!PlacesObject(code)) {
        return {};
    }
    return ChangeRect(map, a, b, [code](std::uint16_t old) { return old == 0 ? code : old; });
}

TRegionChanges EraseRect(const TMapCodes& map, TCellPos a, TCellPos b) {
    return ChangeRect(map, a, b, [](std::uint16_t) { return std::uint16_t{0}; });
}

// ---------------------------------------------------------------------------------------------
// The fill

TRegionChanges FloodFill(const TMapCodes& map, TCellPos start, std::uint16_t code) {
    const TMapCodes bounded = Bounded(map);
    TRegionChanges changes;
    // Starting on an occupied cell fills nothing.
    if (!PlacesObject(code) || !bounded.Contains(start) || bounded(start) != 0) {
        return changes;
    }
    // A cell is marked when it joins the stack, so each is pushed once: the stack never holds
    // more than the map's cells.
    TSeenCells seen;
    std::vector<TCellPos> stack;
    stack.reserve(64);
    changes.reserve(static_cast<std::size_t>(bounded.Width) *
                    static_cast<std::size_t>(bounded.Height));
    // The start is marked too, or its neighbours would push it a second time.
    seen.FirstTime(start);
    stack.push_back(start);
    while (!stack.empty()) {
        // The last cell pushed is taken first, so the changes come in the order of the walk and
        // not row by row.
        const TCellPos cell = stack.back();
        stack.pop_back();
        changes.push_back({cell.Column, cell.Row, 0, code});
        const TCellPos neighbours[] = {{cell.Column + 1, cell.Row},
                                       {cell.Column - 1, cell.Row},
                                       {cell.Column, cell.Row + 1},
                                       {cell.Column, cell.Row - 1}};
        for (const TCellPos next : neighbours) {
            // The order matters: Contains guards both lookups, and FirstTime marks the cell, so it
            // runs only for an empty one. Filled cells still read 0 in the map; only the mark
            // keeps the walk from returning to them.
            if (bounded.Contains(next) && bounded(next) == 0 && seen.FirstTime(next)) {
                stack.push_back(next);
            }
        }
    }
    return changes;
}

// ---------------------------------------------------------------------------------------------
// Copy and paste

int TMapRegion::OccupiedCells() const {
    return static_cast<int>(
        std::count_if(Codes.begin(), Codes.end(), [](std::uint16_t code) { return code != 0; }));
}

TMapRegion CopyRegion(const TMapCodes& map, TCellPos a, TCellPos b) {
    const TMapCodes bounded = Bounded(map);
    TMapRegion region;
    const std::optional<TCellRect> rect = RectFromCorners(a, b, bounded.Width, bounded.Height);
    if (!rect) {
        return region;
    }
    region.Columns = rect->Columns();
    region.Rows = rect->Rows();
    region.Codes.reserve(static_cast<std::size_t>(region.Columns) *
                         static_cast<std::size_t>(region.Rows));
    for (int row = rect->Top; row <= rect->Bottom; ++row) {
        for (int column = rect->Left; column <= rect->Right; ++column) {
            // Empty cells are stored as 0, so that the codes number Columns * Rows, which
            // PasteRegion checks before reading them.
            region.Codes.push_back(bounded.Codes(column, row));
        }
    }
    return region;
}

TRegionChanges PasteRegion(const TMapCodes& map, const TMapRegion& region, TCellPos topLeft) {
    const TMapCodes bounded = Bounded(map);
    TRegionChanges changes;
    // A region whose number of codes does not fit its size is refused, as the loops below look
    // codes up by column and row.
    if (region.Empty() || region.Codes.size() != static_cast<std::size_t>(region.Columns) *
                                                     static_cast<std::size_t>(region.Rows)) {
        return changes;
    }
    // Only the part of the region that lands on the map is walked; the sums are taken in 64 bits
    // so that no cursor position overflows them.
    const auto first = [](int at, int size) {
        // The first region cell on the map: pasted at column -1, region columns 1 and 2 fall on -1
        // and 0, and 2 + 1 = 3 falls on map column 1.
        return static_cast<int>(std::clamp<long long>(2LL - at, 1, size + 1LL));
    };
    const auto last = [](int at, int size, int mapSize) {
        // The last region cell on the map: pasted at column 8 of 10, 1 + 10 - 8 = 3, and region
        // column 3 falls on map column 10.
        return static_cast<int>(std::clamp<long long>(1LL + mapSize - at, 0, size));
    };
    // A region wholly off the map gives an empty range: to the left, first becomes Columns + 1; to
    // the right, last becomes 0.
    const int firstColumn = first(topLeft.Column, region.Columns);
    const int lastColumn = last(topLeft.Column, region.Columns, bounded.Width);
    const int firstRow = first(topLeft.Row, region.Rows);
    const int lastRow = last(topLeft.Row, region.Rows, bounded.Height);
    if (firstColumn <= lastColumn && firstRow <= lastRow) {
        changes.reserve(static_cast<std::size_t>(lastColumn - firstColumn + 1) *
                        static_cast<std::size_t>(lastRow - firstRow + 1));
    }
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const std::uint16_t code = region.Code(column, row);
            if (code == 0) {
                continue;
            }
            // The clamped range keeps this sum within 1 and the map's width, so the lookup needs
            // no further check.
            const int mapColumn = topLeft.Column + column - 1;
            const int mapRow = topLeft.Row + row - 1;
            const std::uint16_t old = bounded.Codes(mapColumn, mapRow);
            if (old != code) {
                changes.push_back({mapColumn, mapRow, old, code});
            }
        }
    }
    return changes;
}

// ---------------------------------------------------------------------------------------------
// The pick

std::optional<std::uint16_t> PickCode(const TMapCodes& map, TCellPos cell) {
    // An empty cell gives 0, while a cell off the map gives no value, so callers can tell them
    // apart.
    const TMapCodes bounded = Bounded(map);
    if (!bounded.Contains(cell)) {
        return std::nullopt;
    }
    return bounded(cell);
}

// ---------------------------------------------------------------------------------------------
// Applying changes

void ApplyRegionChanges(TMapGrid<std::uint16_t>& codes, std::span<const TRegionChange> changes) {
    // Cells are written unchecked and in order, so the last change to a cell wins.
    for (const TRegionChange& change : changes) {
        codes(change.Column, change.Row) = change.NewCode;
    }
}

void RevertRegionChanges(TMapGrid<std::uint16_t>& codes, std::span<const TRegionChange> changes) {
    // Goes backwards so that a cell listed twice gets its earliest code back: after 0 to 3 and 3
    // to 7, it writes 3 and then 0.
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
        codes(it->Column, it->Row) = it->OldCode;
    }
}

} // namespace mapedit
