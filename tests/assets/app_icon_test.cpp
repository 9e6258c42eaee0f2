// The desktop icon in packaging/: a 64 x 64 picture with an alpha channel whose rounded
// corners let the desktop show through, drawn in the pictures' one palette.
#include "asset_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

using namespace AssetFiles;

namespace {

const AlphaPicture& Icon() {
    static const AlphaPicture icon = [] {
        std::string error;
        auto read = ReadAlphaPicture(AppIconPath(), error);
        if (!read)
            throw std::runtime_error(error);
        return *read;
    }();
    return icon;
}

TEST(AppIcon, IsA64By64PictureWithAlpha) {
    std::string error;
    const auto icon = ReadAlphaPicture(AppIconPath(), error);
    ASSERT_TRUE(icon) << error;
    EXPECT_EQ(icon->Width, 64);
    EXPECT_EQ(icon->Height, 64);
}

TEST(AppIcon, CornersAreClearAndTheRestIsSolid) {
    // Every pixel is either wholly transparent (and black, so the bytes depend on the
    // shape alone) or opaque; the transparent ones sit only in the four rounded corners.
    struct Case {
        int X;
        int Y;
        bool Opaque;
    };
    const Case cases[] = {
        {0, 0, false},  {63, 0, false},  {0, 63, false}, {63, 63, false}, // the corners
        {1, 1, false},  {62, 62, false},                                  // still rounded off
        {32, 0, true},  {0, 32, true},   {63, 32, true}, {32, 63, true},  // edge middles
        {32, 32, true}, {8, 8, true},    {55, 55, true},                  // inside
    };
    const AlphaPicture& icon = Icon();
    for (const Case& c : cases)
        EXPECT_EQ(icon.At(c.X, c.Y).Alpha, c.Opaque ? 255 : 0) << c.X << "," << c.Y;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const auto& p = icon.At(x, y);
            ASSERT_TRUE(p.Alpha == 0 || p.Alpha == 255) << x << "," << y;
            const bool inCorner = (x < 8 || x > 55) && (y < 8 || y > 55);
            if (p.Alpha == 0) {
                EXPECT_TRUE(inCorner) << "hole at " << x << "," << y;
                EXPECT_EQ(p.Color, Rgb{}) << x << "," << y;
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
    const AlphaPicture& icon = Icon();
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const auto& p = icon.At(x, y);
            if (p.Alpha == 0)
                continue;
            const std::uint32_t rgb = (p.Color.R << 16) | (p.Color.G << 8) | p.Color.B;
            ASSERT_NE(std::find(palette.begin(), palette.end(), rgb), palette.end())
                << x << "," << y << " is not a palette colour";
        }
}

} // namespace
