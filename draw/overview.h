#pragma once
#include "draw/back_buffer.h"
#include "draw/map_view.h"
#include "draw/picture_list.h"
#include "map/object_catalogue.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// Sections: layout and clicks - reduced pictures - drawing

namespace mapedit {

// ---------------------------------------------------------------------------------------------
// Layout and clicks

// Where the overview puts the whole map in the map view: every cell a square of CellPixels,
// the largest whole number that fits (at most CellSize), the map centred.
struct TOverviewLayout {
    int MapWidth = 0;
    int MapHeight = 0;
    int CellPixels = 0;
    int Left = 0;
    int Top = 0;

    // The screen rectangle the map's cells cover.
    TRect MapRect() const {
        return {Left, Top, Left + MapWidth * CellPixels, Top + MapHeight * CellPixels};
    }
};

TOverviewLayout OverviewLayoutFor(int mapWidth, int mapHeight);

// The screen rectangle of cell (column, row).
TRect OverviewCellRect(const TOverviewLayout& layout, TCell cell);

// The cell under screen pixel (x, y), or none outside the map's cells.
std::optional<TCell> OverviewCellAt(const TOverviewLayout& layout, int x, int y);

// The screen rectangle of the cells the normal view shows at these scroll offsets.
TRect OverviewViewFrame(const TOverviewLayout& layout, int scrollMapX, int scrollMapY);

// ---------------------------------------------------------------------------------------------
// Reduced pictures

// A map picture reduced to one overview cell: as the picture stands in its 32 x 32 cell,
// averaged over the area each small pixel covers. A small pixel is transparent where most of
// its area is; otherwise it is the average of the opaque pixels under it.
class TReducedPicture {
public:
    TReducedPicture(const TPicture& picture, int size);

    int Size() const { return m_size; }
    bool Opaque(int x, int y) const { return m_mask[Index(x, y)] != 0; }
    std::uint16_t Pixel(int x, int y) const { return m_pixels[Index(x, y)]; }

    // The cell as the overview shows it: the picture's opaque pixels, `background` elsewhere,
    // row by row.
    std::vector<std::uint16_t> OnBackground(std::uint16_t background) const;

private:
    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(y) * m_size + static_cast<std::size_t>(x);
    }
    int m_size;
    std::vector<std::uint16_t> m_pixels; // transparent pixels hold 0
    std::vector<std::uint16_t> m_mask;   // all ones where opaque, 0 where transparent
};

// ---------------------------------------------------------------------------------------------
// Drawing

// Draws the overview of the whole map into the map view, the top MapViewWidth x MapViewHeight
// pixels, and nothing below: each object its map picture reduced, empty cells in the backdrop
// colour, markers for codes without a picture, the frame of the normal view's part and the
// cursor's cell. Reduced pictures are made on first use, once per picture and cell size; the
// picture of the map is kept and brought up to date cell by cell.
class TOverviewPainter {
public:
    TOverviewPainter(const TPictureList& dxImage, std::uint16_t backdropColour);
    TOverviewPainter(const TOverviewPainter&) = delete;
    TOverviewPainter& operator=(const TOverviewPainter&) = delete;

    void Draw(TBackBuffer& buffer, const TMapView& view);

    // The reduced map picture of an object code at `cellPixels`; nullptr for a code without a
    // picture.
    const TReducedPicture* Reduced(std::uint16_t code, int cellPixels);

    // How many reduced pictures have been made so far.
    std::size_t ReducedCount() const { return m_reduced.size(); }

private:
    void UseCellPixels(int cellPixels);
    // Redraws one cell of the kept picture.
    void DrawCell(const TOverviewLayout& layout, TCell cell, std::uint16_t code);

    const TPictureList& m_dxImage;
    std::uint16_t m_backdropColour;
    std::uint16_t m_outsideColour;
    std::map<std::pair<const TPicture*, int>, TReducedPicture> m_reduced;
    // Each object code's cell at m_cellPixels, its reduced picture on the backdrop colour.
    int m_cellPixels = 0;
    std::array<std::vector<std::uint16_t>, LastObjectCode + 1> m_cellByCode;
    // The overview as last drawn (its top MapViewHeight rows), for a map of this size, and the
    // code each cell showed then, row by row.
    TBackBuffer m_image;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    std::vector<std::uint16_t> m_imageCodes;
};

} // namespace mapedit
