// The picture of a map is what the editor's map view shows: the same pictures drawn the same
// way, in the colours the screen shows for the editor's RGB565 pixels.

#include "exchange/map_render.h"

#include "draw/cell_marker.h"

#include "exchange/png_encode.h"

#include "draw/picture_loader.h"
#include "map/object_catalogue.h"

#include <gtest/gtest.h>

#include <png.h>

#include <array>

namespace mapedit {
namespace {

TEST(ExpandRgb565Test, WidensEachFieldAsTheDisplayDoes) {
    struct TCase {
        std::uint16_t Pixel;
        TRgb8 Expected;
    };
    for (const TCase& c :
         {TCase{0x0000, {0, 0, 0}}, TCase{0xFFFF, {255, 255, 255}}, TCase{0xF800, {255, 0, 0}},
          TCase{0x07E0, {0, 255, 0}}, TCase{0x001F, {0, 0, 255}}, TCase{0x0841, {8, 8, 8}},
          TCase{ToRgb565(128, 128, 128), {132, 130, 132}}}) {
        EXPECT_EQ(ExpandRgb565(c.Pixel), c.Expected) << std::hex << c.Pixel;
        EXPECT_EQ(ToRgb565(c.Expected.R, c.Expected.G, c.Expected.B), c.Pixel)
            << "the editor's own conversion gives the pixel back";
    }
}

// A 32 x 20 map (the whole map view) with codes 0..67 and 300 in turn.
TMapData ViewSizedMap() {
    TMapData map{32, 20, {}};
    for (int i = 0; i < 32 * 20; ++i) {
        map.Codes.push_back(static_cast<std::uint16_t>(i % 69 == 68 ? 300 : i % 69));
    }
    return map;
}

// What the editor's map view shows of the same map, drawn by its own picture and marker code,
// with the backdrop as one colour.
TBackBuffer EditorView(const TMapData& map, bool grid) {
    TBackBuffer buffer;
    buffer.Fill(BackdropColour());
    for (int r = 1; r <= map.Height; ++r) {
        for (int c = 1; c <= map.Width; ++c) {
            if (grid) {
                RulerPicture().Draw(buffer, (c - 1) * 32, (r - 1) * 32);
            }
            if (const TObjectKind* kind = FindObjectKind(map.Code(c, r))) {
                EmbeddedPictures()
                    .DXImage.Find(kind->MapPicture)
                    .Draw(buffer, (c - 1) * 32, (r - 1) * 32);
            } else if (NeedsCellMarker(map.Code(c, r))) {
                DrawCellMarker(buffer, map.Code(c, r), (c - 1) * 32, (r - 1) * 32, 32,
                               TRect{0, 0, 1024, 640});
            }
        }
    }
    return buffer;
}

TEST(MapPainterTest, PaintsWhatTheEditorDrawsWithAndWithoutTheGrid) {
    const TMapData map = ViewSizedMap();
    for (const bool grid : {false, true}) {
        const TBackBuffer expected = EditorView(map, grid);
        TMapPainter painter(map, grid);
        ASSERT_EQ(painter.Width(), 1024);
        ASSERT_EQ(painter.Height(), 640);
        std::vector<std::uint16_t> row(1024);
        int differences = 0;
        for (int y = 0; y < 640; ++y) {
            painter.PaintRow(y, row.data());
            for (int x = 0; x < 1024; ++x) {
                differences += row[x] != expected.At(x, y);
            }
        }
        EXPECT_EQ(differences, 0) << (grid ? "with" : "without") << " the grid";
    }
}

// An empty cell shows the backdrop; a code without a picture shows its own number in the
// marker, even past the catalogue, where every code is told apart.
TEST(MapPainterTest, CellsWithoutAPictureShowTheirOwnMarker) {
    const TMapData map{4, 1, {0, 47, 300, 301}};
    TMapPainter painter(map, false);
    std::vector<std::uint16_t> row(128);
    std::array<std::vector<std::uint16_t>, 4> cells;
    for (int y = 0; y < 32; ++y) {
        painter.PaintRow(y, row.data());
        for (int cell = 0; cell < 4; ++cell) {
            cells[cell].insert(cells[cell].end(), row.begin() + cell * 32,
                               row.begin() + cell * 32 + 32);
        }
    }
    EXPECT_EQ(cells[0], std::vector<std::uint16_t>(32 * 32, BackdropColour()));
    for (int cell = 1; cell < 4; ++cell) {
        const std::vector<TMarkerInk> mask = CellMarkerMask(map.Codes[cell], 32);
        for (std::size_t i = 0; i < mask.size(); ++i) {
            const std::uint16_t expected = mask[i] == TMarkerInk::Line    ? MarkerLineColour
                                           : mask[i] == TMarkerInk::Digit ? MarkerDigitColour
                                                                          : BackdropColour();
            ASSERT_EQ(cells[cell][i], expected) << "code " << map.Codes[cell] << ", pixel " << i;
        }
    }
    EXPECT_NE(cells[2], cells[3]) << "300 and 301 look different";
}

TEST(RenderMapPngTest, EncodesThePaintedPixelsScaledByNearestNeighbour) {
    const TMapData map{5, 3, {1, 2, 3, 0, 47, 5, 36, 37, 14, 20, 21, 46, 45, 44, 300}};
    TMapPainter painter(map, true);
    for (const int scale : {1, 3}) {
        const std::optional<std::string> png = RenderMapPng(map, true, scale);
        ASSERT_TRUE(png);
        int width = 0;
        int height = 0;
        // The editor's decoder truncates back to RGB565: the widening loses nothing.
        const std::vector<std::uint16_t> decoded =
            DecodePng(reinterpret_cast<const unsigned char*>(png->data()), png->size(), width,
                      height, "render");
        ASSERT_EQ(width, 160 * scale);
        ASSERT_EQ(height, 96 * scale);
        std::vector<std::uint16_t> row(160);
        for (int y = 0; y < height; ++y) {
            painter.PaintRow(y / scale, row.data());
            for (int x = 0; x < width; ++x) {
                ASSERT_EQ(decoded[static_cast<std::size_t>(y) * width + x], row[x / scale])
                    << "pixel " << x << ", " << y << " at scale " << scale;
            }
        }
    }
}

// Maps whose pictures hold more than 256 colours go out as RGB: the same pixels either way.
TEST(EncodePngTest, RgbImagesDecodeToTheSamePixels) {
    const std::vector<std::uint16_t> pixels = {0x0000, 0xFFFF, 0xF800, 0x07E0, 0x001F, 0x1234};
    const std::optional<std::string> png = EncodePng(
        3, 2, 3,
        [&](int y, std::uint8_t* out) {
            for (int x = 0; x < 3; ++x) {
                const TRgb8 rgb = ExpandRgb565(pixels[static_cast<std::size_t>(y) * 3 + x]);
                *out++ = rgb.R;
                *out++ = rgb.G;
                *out++ = rgb.B;
            }
        },
        1);
    ASSERT_TRUE(png);
    int width = 0;
    int height = 0;
    EXPECT_EQ(DecodePng(reinterpret_cast<const unsigned char*>(png->data()), png->size(), width,
                        height, "rgb"),
              pixels);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
}

} // namespace
} // namespace mapedit
