// The desktop icons in packaging/icons/: square pictures of 48, 64, 128 and 256 pixels with
// an alpha channel whose rounded corners let the desktop show through, drawn in the
// pictures' one palette.
#include "asset_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

using namespace AssetFiles;

namespace {

constexpr int Sizes[] = {48, 64, 128, 256};

AlphaPicture Icon(int size) {
    std::string error;
    auto read = ReadAlphaPicture(AppIconPath(size), error);
    if (!read)
        throw std::runtime_error(error);
    return *read;
}

TEST(AppIcon, IsASquarePictureWithAlphaAtEverySize) {
    for (int size : Sizes) {
        std::string error;
        const auto icon = ReadAlphaPicture(AppIconPath(size), error);
        ASSERT_TRUE(icon) << error;
        EXPECT_EQ(icon->Width, size);
        EXPECT_EQ(icon->Height, size);
    }
}

TEST(AppIcon, CornersAreClearAndTheRestIsSolid) {
    // Every pixel is either wholly transparent (and black, so the bytes depend on the
    // shape alone) or opaque; the transparent ones sit only in the four rounded corners,
    // each within an eighth of the icon's side.
    for (int size : Sizes) {
        const AlphaPicture icon = Icon(size);
        const int last = size - 1;
        const int mid = size / 2;
        struct Case {
            int X;
            int Y;
            bool Opaque;
        };
        const Case cases[] = {
            {0, 0, false},
            {last, 0, false},
            {0, last, false},
            {last, last, false},
            {mid, 0, true},
            {0, mid, true},
            {last, mid, true},
            {mid, last, true},
            {mid, mid, true},
            {size / 8, size / 8, true},
            {last - size / 8, last - size / 8, true},
        };
        for (const Case& c : cases)
            EXPECT_EQ(icon.At(c.X, c.Y).Alpha, c.Opaque ? 255 : 0)
                << size << ": " << c.X << "," << c.Y;
        const int corner = size / 8;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const auto& p = icon.At(x, y);
                ASSERT_TRUE(p.Alpha == 0 || p.Alpha == 255) << size << ": " << x << "," << y;
                const bool inCorner =
                    (x < corner || x > last - corner) && (y < corner || y > last - corner);
                if (p.Alpha == 0) {
                    EXPECT_TRUE(inCorner) << size << ": hole at " << x << "," << y;
                    EXPECT_EQ(p.Color, Rgb{}) << size << ": " << x << "," << y;
                }
            }
    }
}

TEST(AppIcon, UsesThePicturesPalette) {
    // The 32 colours every picture is drawn from (DB32).
    const std::array<std::uint32_t, 32> palette = {
        0x000000, 0x222034, 0x45283c, 0x663931, 0x8f563b, 0xdf7126, 0xd9a066, 0xeec39a,
        0xfbf236, 0x99e550, 0x6abe30, 0x37946e, 0x4b692f, 0x524b24, 0x323c39, 0x3f3f74,
        0x306082, 0x5b6ee1, 0x639bff, 0x5fcde4, 0xcbdbfc, 0xffffff, 0x9badb7, 0x847e87,
        0x696a6a, 0x595652, 0x76428a, 0xac3232, 0xd95763, 0xd77bba, 0x8f974a, 0x8a6f30};
    for (int size : Sizes) {
        const AlphaPicture icon = Icon(size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const auto& p = icon.At(x, y);
                if (p.Alpha == 0)
                    continue;
                const std::uint32_t rgb = (p.Color.R << 16) | (p.Color.G << 8) | p.Color.B;
                ASSERT_NE(std::find(palette.begin(), palette.end(), rgb), palette.end())
                    << size << ": " << x << "," << y << " is not a palette colour";
            }
    }
}

TEST(AppIcon, LargerSizesAreTheSmallIconEnlarged) {
    // 128 and 256 are the 64 x 64 drawing, pixel for pixel, so they show the same scene.
    const AlphaPicture small = Icon(64);
    for (int size : {128, 256}) {
        const AlphaPicture large = Icon(size);
        const int scale = size / 64;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const auto& a = large.At(x, y);
                const auto& b = small.At(x / scale, y / scale);
                ASSERT_TRUE(a.Alpha == b.Alpha && a.Color == b.Color)
                    << size << ": " << x << "," << y;
            }
    }
}

} // namespace
