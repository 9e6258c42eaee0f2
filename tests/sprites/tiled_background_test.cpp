// Tests for a tiled background drawn over what is already in the buffer: every pixel must be the
// picture's where it is not of the transparent colour and the buffer's own elsewhere, for the
// shapes the editor tiles (a grid of one-pixel lines, a mostly opaque pattern) and for positions
// that put the picture's edges anywhere on the screen.
#include "sprites/sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

namespace mapedit::testing {
namespace {

constexpr std::uint16_t Key = ToRgb565(clFuchsia);

// A picture whose pixels are the key where isKey says so, and distinct colours elsewhere.
template <typename TIsKey> TPicture KeyedPicture(int width, int height, TIsKey isKey) {
    std::vector<std::uint16_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels.push_back(isKey(x, y) ? Key : static_cast<std::uint16_t>(1 + x + y * 64));
        }
    }
    return TPicture("Keyed", width, height, true, clFuchsia, std::move(pixels));
}

struct TTiledCase {
    const char* Title;
    int PictureWidth;
    int PictureHeight;
    bool (*IsKey)(int x, int y);
    double X;
    double Y;
};

void PrintTo(const TTiledCase& c, std::ostream* os) {
    *os << c.Title;
}

class TransparentTiledBackgroundTest : public ::testing::TestWithParam<TTiledCase> {};

TEST_P(TransparentTiledBackgroundTest, DrawsThePicturesPixelsAndKeepsTheRest) {
    const TTiledCase& c = GetParam();
    const TPicture picture = KeyedPicture(c.PictureWidth, c.PictureHeight, c.IsKey);
    TSpriteEngine engine;
    TBackgroundSprite* sprite = engine.Create<TBackgroundSprite>();
    sprite->SetMapSize(1, 1);
    sprite->Tile = true;
    sprite->Image = &picture;
    sprite->X = c.X;
    sprite->Y = c.Y;

    TBackBuffer buffer;
    for (int y = 0; y < ScreenHeight; ++y) {
        for (int x = 0; x < ScreenWidth; ++x) {
            buffer.At(x, y) = static_cast<std::uint16_t>(0x8000 | (x * 7 + y * 13));
        }
    }
    const TBackBuffer before = buffer;
    engine.RenderAll(buffer);

    const long long originX = static_cast<long long>(std::trunc(c.X));
    const long long originY = static_cast<long long>(std::trunc(c.Y));
    const int w = c.PictureWidth;
    const int h = c.PictureHeight;
    for (int y = 0; y < ScreenHeight; ++y) {
        for (int x = 0; x < ScreenWidth; ++x) {
            const std::uint16_t pixel =
                picture.Pixel(static_cast<int>(((x - originX) % w + w) % w),
                              static_cast<int>(((y - originY) % h + h) % h));
            const std::uint16_t expected = pixel == Key ? before.At(x, y) : pixel;
            ASSERT_EQ(buffer.At(x, y), expected) << "at (" << x << ", " << y << ")";
        }
    }
}

// The ruler: a line along the top and one down the left of each 32 x 32 cell.
bool GridLines(int x, int y) {
    return x != 0 && y != 0;
}
// The backdrop: opaque but for a few pixels.
bool FewHoles(int x, int y) {
    return (x == 3 && y == 5) || (x == 9 && y == 17);
}
// Runs of every length from one pixel on, copied pixel by pixel or with memcpy.
bool Stairs(int x, int y) {
    return x % (y + 2) == 0;
}

const TTiledCase TiledCases[] = {
    {"GridAtTheOrigin", 32, 32, GridLines, 0, 0},
    {"GridDrifted", 32, 32, GridLines, 17.5, -9.25},
    {"FewHolesDrifted", 10, 18, FewHoles, 3, 13},
    {"FewHolesFarAway", 10, 18, FewHoles, -123456.7, 98765.2},
    {"StairsCutAtBothEdges", 40, 30, Stairs, -21, 7},
};
INSTANTIATE_TEST_SUITE_P(Cases, TransparentTiledBackgroundTest, ::testing::ValuesIn(TiledCases),
                         [](const auto& info) { return std::string(info.param.Title); });

} // namespace
} // namespace mapedit::testing
