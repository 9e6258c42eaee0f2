#pragma once
#include "map/map_geometry.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

namespace mapedit {

constexpr int MaxMapWidth = 128;
constexpr int MaxMapHeight = 80;

// A fixed 128 x 80 grid indexed [column, row], both counted from 1.
template <typename T> class TMapGrid {
public:
    TMapGrid() { m_cells.fill(T{}); }
    T& operator()(int column, int row) { return m_cells[Index(column, row)]; }
    const T& operator()(int column, int row) const { return m_cells[Index(column, row)]; }
    void Fill(const T& value) { m_cells.fill(value); }

private:
    static std::size_t Index(int column, int row) {
        assert(column >= 1 && column <= MaxMapWidth && row >= 1 && row <= MaxMapHeight &&
               "cell outside the grid");
        return static_cast<std::size_t>(row - 1) * MaxMapWidth +
               static_cast<std::size_t>(column - 1);
    }
    std::array<T, static_cast<std::size_t>(MaxMapWidth) * MaxMapHeight> m_cells;
};

// A map: its size and its codes, the first Width columns of the first Height rows of a grid. It
// refers to the grid, which outlives it; a function that keeps the map copies what it needs.
struct TMapCodes {
    int Width = 0;
    int Height = 0;
    const TMapGrid<std::uint16_t>& Codes;

    bool Contains(TCell cell) const {
        return cell.Column >= 1 && cell.Column <= Width && cell.Row >= 1 && cell.Row <= Height;
    }
    std::uint16_t operator()(TCell cell) const { return Codes(cell.Column, cell.Row); }
    std::uint16_t operator()(int column, int row) const { return Codes(column, row); }
};

} // namespace mapedit
