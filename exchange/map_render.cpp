/*
 * Renders a map as a PNG by asking the painter for one row of map pixels at a time and widening it
 * by the scale. The number of colours decides between a palette image and an RGB one. Both ways
 * share one row buffer and one paint step, which the encoder drives row by row.
 */
#include "exchange/map_render.h"

#include "exchange/png_encode.h"

#include <algorithm>
#include <cassert>

namespace mapedit {

std::optional<std::string> RenderMapPng(const TMapData& map, bool grid, int scale) {
    assert(scale >= MinRenderScale && scale <= MaxRenderScale && "render scale out of range");
    TMapPainter painter(map, grid);
    std::vector<std::uint16_t> source(static_cast<std::size_t>(painter.Width()));
    int paintedRow = -1;
    auto paint = [&](int y) {
        // At scale 3, image rows 0 to 2 give map row 0 and are painted once; row 3 paints map row
        // 1. Starting at -1 forces the first paint.
        if (y / scale != paintedRow) {
            paintedRow = y / scale;
            painter.PaintRow(paintedRow, source.data());
        }
    };
    const int width = painter.Width() * scale;
    const int height = painter.Height() * scale;
    const std::vector<std::uint16_t> colours = painter.Colours();
    if (colours.size() <= 256) {
        // The pictures hold few colours: a palette image is a third of the data to compress.
        std::vector<std::uint8_t> palette;
        // One slot for each 16-bit value, so any pixel can index it directly. A colour absent from
        // Colours() would come out as index 0.
        std::vector<std::uint8_t> index(65536);
        for (std::size_t i = 0; i < colours.size(); ++i) {
            const TRgb8 rgb = ExpandRgb565(colours[i]);
            palette.insert(palette.end(), {rgb.R, rgb.G, rgb.B});
            index[colours[i]] = static_cast<std::uint8_t>(i);
        }
        return EncodePalettePng(
            width, height, palette,
            [&](int y, std::uint8_t* out) {
                paint(y);
                for (const std::uint16_t pixel : source) {
                    out = std::fill_n(out, scale, index[pixel]);
                }
            },
            1);
    }
    return EncodePng(
        width, height, 3,
        [&](int y, std::uint8_t* out) {
            paint(y);
            for (const std::uint16_t pixel : source) {
                const TRgb8 rgb = ExpandRgb565(pixel);
                for (int k = 0; k < scale; ++k) {
                    *out++ = rgb.R;
                    *out++ = rgb.G;
                    *out++ = rgb.B;
                }
            }
        },
        1);
}

} // namespace mapedit
