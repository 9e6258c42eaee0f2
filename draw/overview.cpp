#include "draw/overview.h"

#include "draw/cell_marker.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace mapedit {

// ---------------------------------------------------------------------------------------------
// Layout and clicks

TOverviewLayout OverviewLayoutFor(int mapWidth, int mapHeight) {
    assert(mapWidth >= 1 && mapHeight >= 1 && "a map has at least one cell");
    TOverviewLayout layout;
    layout.MapWidth = mapWidth;
    layout.MapHeight = mapHeight;
    layout.CellPixels = std::min({CellSize, MapViewWidth / mapWidth, MapViewHeight / mapHeight});
    layout.Left = (MapViewWidth - mapWidth * layout.CellPixels) / 2;
    layout.Top = (MapViewHeight - mapHeight * layout.CellPixels) / 2;
    return layout;
}

TRect OverviewCellRect(const TOverviewLayout& layout, TCell cell) {
    const int left = layout.Left + (cell.Column - 1) * layout.CellPixels;
    const int top = layout.Top + (cell.Row - 1) * layout.CellPixels;
    return {left, top, left + layout.CellPixels, top + layout.CellPixels};
}

std::optional<TCell> OverviewCellAt(const TOverviewLayout& layout, int x, int y) {
    const TRect map = layout.MapRect();
    if (x < map.Left || x >= map.Right || y < map.Top || y >= map.Bottom) {
        return std::nullopt;
    }
    return TCell{(x - map.Left) / layout.CellPixels + 1, (y - map.Top) / layout.CellPixels + 1};
}

TRect OverviewViewFrame(const TOverviewLayout& layout, int scrollMapX, int scrollMapY) {
    const int columns = std::min(ViewColumns, layout.MapWidth);
    const int rows = std::min(ViewRows, layout.MapHeight);
    const int left = layout.Left + scrollMapX * layout.CellPixels;
    const int top = layout.Top + scrollMapY * layout.CellPixels;
    return {left, top, left + columns * layout.CellPixels, top + rows * layout.CellPixels};
}

// ---------------------------------------------------------------------------------------------
// Reduced pictures

TReducedPicture::TReducedPicture(const TPicture& picture, int size)
    : m_size(size), m_pixels(static_cast<std::size_t>(size) * size, 0),
      m_mask(static_cast<std::size_t>(size) * size, 0) {
    assert(size >= 1 && size <= CellSize && "an overview cell is 1 to 32 pixels");
    // The picture stands in its cell as a map sprite shows it: centred, cut at the cell's edge.
    const int offsetX = (CellSize - picture.Width()) / 2;
    const int offsetY = (CellSize - picture.Height()) / 2;
    const std::uint16_t key = ToRgb565(picture.TransparentColor());
    const auto opaqueAt = [&](int cx, int cy, std::uint16_t& pixel) {
        const int px = cx - offsetX;
        const int py = cy - offsetY;
        if (px < 0 || py < 0 || px >= picture.Width() || py >= picture.Height()) {
            return false;
        }
        pixel = picture.Pixel(px, py);
        return !(picture.Transparent() && pixel == key);
    };

    // In units of 1/size of a cell pixel, cell pixel i spans [i * size, (i + 1) * size) and
    // small pixel j spans [j * CellSize, (j + 1) * CellSize): their overlap is the weight.
    const auto overlap = [size](int i, int j) {
        const int from = std::max(i * size, j * CellSize);
        const int to = std::min((i + 1) * size, (j + 1) * CellSize);
        return std::max(0, to - from);
    };
    const int area = CellSize * CellSize;
    for (int sy = 0; sy < size; ++sy) {
        const int firstY = sy * CellSize / size;
        const int endY = ((sy + 1) * CellSize + size - 1) / size;
        for (int sx = 0; sx < size; ++sx) {
            const int firstX = sx * CellSize / size;
            const int endX = ((sx + 1) * CellSize + size - 1) / size;
            long red = 0;
            long green = 0;
            long blue = 0;
            long opaque = 0;
            for (int cy = firstY; cy < endY; ++cy) {
                const int wy = overlap(cy, sy);
                for (int cx = firstX; cx < endX; ++cx) {
                    std::uint16_t pixel = 0;
                    if (!opaqueAt(cx, cy, pixel)) {
                        continue;
                    }
                    const long w = static_cast<long>(wy) * overlap(cx, sx);
                    red += w * ((pixel >> 11) & 0x1F);
                    green += w * ((pixel >> 5) & 0x3F);
                    blue += w * (pixel & 0x1F);
                    opaque += w;
                }
            }
            // A tie between opaque and transparent area keeps the pixel.
            if (opaque == 0 || opaque * 2 < area) {
                continue;
            }
            const std::size_t i = Index(sx, sy);
            m_pixels[i] = static_cast<std::uint16_t>(((red + opaque / 2) / opaque) << 11 |
                                                     ((green + opaque / 2) / opaque) << 5 |
                                                     ((blue + opaque / 2) / opaque));
            m_mask[i] = 0xFFFF;
        }
    }
}

std::vector<std::uint16_t> TReducedPicture::OnBackground(std::uint16_t background) const {
    std::vector<std::uint16_t> cell(m_pixels.size());
    for (std::size_t i = 0; i < cell.size(); ++i) {
        cell[i] = m_mask[i] != 0 ? m_pixels[i] : background;
    }
    return cell;
}

// ---------------------------------------------------------------------------------------------
// Drawing

namespace {

// A rectangle's outline, `thickness` pixels wide inside it, clipped to the map view.
void DrawOutline(TBackBuffer& buffer, const TRect& r, int thickness, std::uint16_t colour) {
    const auto fill = [&](int left, int top, int right, int bottom) {
        buffer.FillRect({std::max(left, 0), std::max(top, 0), std::min(right, MapViewWidth),
                         std::min(bottom, MapViewHeight)},
                        colour);
    };
    fill(r.Left, r.Top, r.Right, r.Top + thickness);
    fill(r.Left, r.Bottom - thickness, r.Right, r.Bottom);
    fill(r.Left, r.Top + thickness, r.Left + thickness, r.Bottom - thickness);
    fill(r.Right - thickness, r.Top + thickness, r.Right, r.Bottom - thickness);
}

} // namespace

TOverviewPainter::TOverviewPainter(const TPictureList& dxImage, std::uint16_t backdropColour)
    : m_dxImage(dxImage), m_backdropColour(backdropColour),
      m_outsideColour(OutsideMapColour(backdropColour)) {}

const TReducedPicture* TOverviewPainter::Reduced(std::uint16_t code, int cellPixels) {
    const TObjectKind* kind = FindObjectKind(code);
    if (!kind) {
        return nullptr;
    }
    const TPicture* picture = &m_dxImage.Find(kind->MapPicture);
    const auto key = std::make_pair(picture, cellPixels);
    auto found = m_reduced.find(key);
    if (found == m_reduced.end()) {
        found = m_reduced.emplace(key, TReducedPicture(*picture, cellPixels)).first;
    }
    return &found->second;
}

void TOverviewPainter::UseCellPixels(int cellPixels) {
    if (cellPixels == m_cellPixels) {
        return;
    }
    m_cellPixels = cellPixels;
    for (int code = FirstObjectCode; code <= LastObjectCode; ++code) {
        m_cellByCode[static_cast<std::size_t>(code)] =
            Reduced(static_cast<std::uint16_t>(code), cellPixels)->OnBackground(m_backdropColour);
    }
}

void TOverviewPainter::DrawCell(const TOverviewLayout& layout, TCell cell, std::uint16_t code) {
    const TRect r = OverviewCellRect(layout, cell);
    const int s = layout.CellPixels;
    if (code >= FirstObjectCode && code <= LastObjectCode) {
        // Whole rows of a prepared cell: a few short copies, no test per pixel.
        const std::uint16_t* source = m_cellByCode[code].data();
        for (int y = 0; y < s; ++y) {
            std::memcpy(m_image.Row(r.Top + y) + r.Left, source + static_cast<std::size_t>(y) * s,
                        static_cast<std::size_t>(s) * sizeof(std::uint16_t));
        }
        return;
    }
    m_image.FillRect(r, m_backdropColour);
    if (NeedsCellMarker(code)) {
        DrawCellMarker(m_image, code, r.Left, r.Top, s, r);
    }
}

void TOverviewPainter::Draw(TBackBuffer& buffer, const TMapView& view) {
    if (view.MapWidth < 1 || view.MapHeight < 1) {
        buffer.FillRect(MapViewRect, m_outsideColour); // no map yet
        return;
    }
    const TOverviewLayout layout = OverviewLayoutFor(view.MapWidth, view.MapHeight);
    UseCellPixels(layout.CellPixels);

    // The map's picture is kept between frames; a frame redraws only the cells whose code has
    // changed since, so an overview left open costs a copy of the view and the two marks.
    const std::size_t cells = static_cast<std::size_t>(view.MapWidth) * view.MapHeight;
    if (view.MapWidth != m_imageWidth || view.MapHeight != m_imageHeight) {
        m_imageWidth = view.MapWidth;
        m_imageHeight = view.MapHeight;
        m_imageCodes.assign(cells, 0);
        // The rest of the view as beside a small map; every cell of the map is drawn whole.
        const TRect map = layout.MapRect();
        m_image.FillRect({0, 0, MapViewWidth, map.Top}, m_outsideColour);
        m_image.FillRect({0, map.Bottom, MapViewWidth, MapViewHeight}, m_outsideColour);
        m_image.FillRect({0, map.Top, map.Left, map.Bottom}, m_outsideColour);
        m_image.FillRect({map.Right, map.Top, MapViewWidth, map.Bottom}, m_outsideColour);
        for (int r = 1; r <= view.MapHeight; ++r) {
            for (int c = 1; c <= view.MapWidth; ++c) {
                const std::uint16_t code = view.ScrMap(c, r);
                DrawCell(layout, {c, r}, code);
                m_imageCodes[static_cast<std::size_t>(r - 1) * view.MapWidth + (c - 1)] = code;
            }
        }
    } else {
        std::uint16_t* drawn = m_imageCodes.data();
        for (int r = 1; r <= view.MapHeight; ++r) {
            for (int c = 1; c <= view.MapWidth; ++c, ++drawn) {
                const std::uint16_t code = view.ScrMap(c, r);
                if (code != *drawn) {
                    DrawCell(layout, {c, r}, code);
                    *drawn = code;
                }
            }
        }
    }
    std::memcpy(buffer.Row(0), m_image.Row(0),
                static_cast<std::size_t>(MapViewWidth) * MapViewHeight * sizeof(std::uint16_t));

    // The normal view's part of the map, then the cursor's cell above it. The frame straddles
    // the part's edge, so that its cells stay visible and it still shows at the screen's edge;
    // both marks have a dark rim to read over bright pictures as well as over the backdrop.
    const TRect part = OverviewViewFrame(layout, view.ScrollMapX, view.ScrollMapY);
    const TRect frame{part.Left - 1, part.Top - 1, part.Right + 1, part.Bottom + 1};
    DrawOutline(buffer, {frame.Left - 1, frame.Top - 1, frame.Right + 1, frame.Bottom + 1}, 1,
                ToRgb565(0, 0, 0));
    DrawOutline(buffer, frame, 2, ViewFrameColour);

    const TRect cell = OverviewCellRect(layout, {view.PosX, view.PosY});
    const int grow = layout.CellPixels >= 16 ? 0 : 1;
    const TRect mark{cell.Left - grow, cell.Top - grow, cell.Right + grow, cell.Bottom + grow};
    DrawOutline(buffer, {mark.Left - 1, mark.Top - 1, mark.Right + 1, mark.Bottom + 1}, 1,
                ToRgb565(0, 0, 0));
    DrawOutline(buffer, mark, 2, CursorMarkColour);
}

} // namespace mapedit
