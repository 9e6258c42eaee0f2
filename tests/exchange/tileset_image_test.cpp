// The exchange tileset: tile n - 1 shows code n as the map shows it, the editor's transparent
// pixels transparent; the codes without a picture get a plain numbered tile.

#include "exchange/tileset_image.h"

#include "exchange/tiled_format.h"
#include "map/object_catalogue.h"

#include <gtest/gtest.h>

#include <png.h>

namespace mapedit {
namespace {

// Decodes the encoded tileset with libpng and compares it, pixel by pixel, with the pictures the
// map draws. DecodeRgba gives tightly packed rows of four bytes per pixel, or an empty vector when
// decoding fails. The size checks come before the loops because those index the vector by the
// image's width.
std::vector<std::uint8_t> DecodeRgba(const std::string& png, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<std::uint8_t> pixels;
    if (png_image_begin_read_from_memory(&image, png.data(), png.size())) {
        // Set before the size is computed: PNG_IMAGE_SIZE depends on the format, and libpng
        // converts whatever the file holds to it.
        image.format = PNG_FORMAT_RGBA;
        pixels.resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
            pixels.clear();
        }
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return pixels;
}

TEST(TilesetImageTest, EachTileIsItsCodesMapPictureWithTheEditorsTransparency) {
    const std::optional<std::string> png = EncodeTilesetPng();
    ASSERT_TRUE(png);
    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t> rgba = DecodeRgba(*png, width, height);
    ASSERT_EQ(width, TilesetColumns * 32);
    ASSERT_EQ(height, TilesetRows * 32);
    int transparentPixels = 0;
    for (int code = 1; code <= TilesetTileCount; ++code) {
        const TPicture* picture = MapPictureOf(static_cast<std::uint32_t>(code));
        ASSERT_EQ(picture != nullptr, code <= LastObjectCode) << code;
        // Tiles run left to right, then down. Code 1 starts at 0, 0, and code TilesetColumns + 1
        // at 0, 32.
        const int left = (code - 1) % TilesetColumns * 32;
        const int top = (code - 1) / TilesetColumns * 32;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const std::uint8_t* p =
                    &rgba[(static_cast<std::size_t>(top + y) * width + left + x) * 4];
                if (!picture) {
                    ASSERT_EQ(p[3], 255) << "placeholder " << code << " is opaque";
                    continue;
                }
                const std::uint16_t pixel = picture->Pixel(x, y);
                // The transparent colour is brought to RGB565 first, since the picture's pixels
                // are kept in that form.
                if (picture->Transparent() && pixel == ToRgb565(picture->TransparentColor())) {
                    ASSERT_EQ(p[3], 0) << "code " << code << " at " << x << ", " << y;
                    ++transparentPixels;
                } else {
                    ASSERT_EQ(p[3], 255) << "code " << code << " at " << x << ", " << y;
                    ASSERT_EQ((TRgb8{p[0], p[1], p[2]}), ExpandRgb565(pixel));
                }
            }
        }
    }
    // Shows that the transparent branch really ran; with no such pixel the loop would pass without
    // testing it.
    EXPECT_GT(transparentPixels, 0);
}

TEST(TilesetImageTest, PlaceholdersDifferByTheirNumber) {
    EXPECT_NE(TilesetTile(47).Pixels, TilesetTile(48).Pixels);
    // The same two digits in the other order must still give another picture.
    EXPECT_NE(TilesetTile(56).Pixels, TilesetTile(65).Pixels);
}

} // namespace
} // namespace mapedit
