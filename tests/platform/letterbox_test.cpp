// Tests for fitting the back buffer into a window and mapping window positions
// back to it.
#include "platform/letterbox.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace mapedit::testing {
namespace {

// The expected numbers in the tables below are worked out for this 1024 x 768 buffer, so changing
// either constant means recomputing them.
constexpr int BufferWidth = 1024;
constexpr int BufferHeight = 768;

struct TFitCase {
    const char* Title;
    int WindowWidth;
    int WindowHeight;
    TViewport Expected;
};

// GoogleTest finds this overload by the argument's type and uses it in failure messages, which
// then show the title instead of the raw bytes of the struct.
void PrintTo(const TFitCase& c, std::ostream* os) {
    *os << c.Title;
}

class LetterboxFitTest : public ::testing::TestWithParam<TFitCase> {};

TEST_P(LetterboxFitTest, ScalesByWholeNumbersAndCentres) {
    const TFitCase& c = GetParam();
    const TViewport v = FitBuffer(c.WindowWidth, c.WindowHeight, BufferWidth, BufferHeight);
    EXPECT_EQ(v.Left, c.Expected.Left);
    EXPECT_EQ(v.Top, c.Expected.Top);
    EXPECT_EQ(v.Width, c.Expected.Width);
    EXPECT_EQ(v.Height, c.Expected.Height);
}

// A window at least as large as the buffer gets a whole scale and centred bars: 1920 x 1080 holds
// the buffer once, leaving (1920 - 1024) / 2 = 448 and (1080 - 768) / 2 = 156. A smaller one
// shrinks by the tighter axis: 1000 x 800 gives the height 1000 * 768 / 1024 = 750 and bars of 25.
const TFitCase FitCases[] = {
    {"SameSize", 1024, 768, {0, 0, 1024, 768}},
    {"TwiceTheSize", 2048, 1536, {0, 0, 2048, 1536}},
    {"WideScreenStaysOneToOneWithBars", 1920, 1080, {448, 156, 1024, 768}},
    {"WideLaptopBarsLeftAndRight", 1366, 768, {171, 0, 1024, 768}},
    {"FourKScalesByTwo", 3840, 2160, {896, 312, 2048, 1536}},
    {"SmallerWindowShrinksKeepingTheAspect", 800, 600, {0, 0, 800, 600}},
    {"SmallerAndTallerBarsAboveAndBelow", 1000, 800, {0, 25, 1000, 750}},
    {"SmallerAndWiderBarsLeftAndRight", 1000, 600, {100, 0, 800, 600}},
    {"Portrait", 640, 800, {0, 160, 640, 480}},
    {"NoWindow", 0, 0, {0, 0, 0, 0}},
};
// The title becomes part of the test's name, so each must be unique and hold letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, LetterboxFitTest, ::testing::ValuesIn(FitCases),
                         [](const auto& info) { return std::string(info.param.Title); });

struct TPointCase {
    int WindowWidth;
    int WindowHeight;
    int WindowX;
    int WindowY;
    int BufferX;
    int BufferY;
};

TEST(LetterboxPointTest, MapsWindowPositionsToBufferPixels) {
    // Positions round down, on both sides of the viewport. In 800 x 600, x 799 gives 799 * 1024 /
    // 800 = 1022.72, so 1022. In 1000 x 800, y 24 lies one row above the viewport: -1 * 768 / 750
    // = -1.024, so -2, where truncation would give -1.
    const TPointCase cases[] = {
        {1024, 768, 0, 0, 0, 0},
        {1024, 768, 1023, 767, 1023, 767},
        {1024, 768, 517, 300, 517, 300},
        {2048, 1536, 3, 5, 1, 2},
        {2048, 1536, 2047, 1535, 1023, 767},
        {1920, 1080, 448, 156, 0, 0},
        {1920, 1080, 1471, 923, 1023, 767},
        {800, 600, 400, 300, 512, 384},
        {800, 600, 799, 599, 1022, 766},
        {1000, 800, 500, 25, 512, 0},
        // In the bars: outside the buffer on the barred axis.
        {1920, 1080, 447, 500, -1, 344},
        {1920, 1080, 1472, 500, 1024, 344},
        {1920, 1080, 960, 155, 512, -1},
        {1920, 1080, 960, 924, 512, 768},
        {1920, 1080, 0, 0, -448, -156},
        {1000, 800, 500, 24, 512, -2},
        {1000, 800, 500, 775, 512, 768},
    };
    for (const TPointCase& c : cases) {
        const TViewport v = FitBuffer(c.WindowWidth, c.WindowHeight, BufferWidth, BufferHeight);
        int x = 0;
        int y = 0;
        WindowToBuffer(v, BufferWidth, BufferHeight, c.WindowX, c.WindowY, x, y);
        EXPECT_EQ(x, c.BufferX) << c.WindowWidth << " x " << c.WindowHeight << " at (" << c.WindowX
                                << ", " << c.WindowY << ")";
        EXPECT_EQ(y, c.BufferY) << c.WindowWidth << " x " << c.WindowHeight << " at (" << c.WindowX
                                << ", " << c.WindowY << ")";
    }
}

// Reports whether a window position lands on a real buffer pixel; positions in the bars come back
// negative or past the last pixel, so the range check tells them apart.
bool InBuffer(const TViewport& v, int windowX, int windowY) {
    int x = 0;
    int y = 0;
    WindowToBuffer(v, BufferWidth, BufferHeight, windowX, windowY, x, y);
    return x >= 0 && x < BufferWidth && y >= 0 && y < BufferHeight;
}

TEST(LetterboxPointTest, ExactlyThePixelsOfTheViewportHitTheBuffer) {
    const int windows[][2] = {{1024, 768},  {800, 600},   {1000, 800},
                              {2048, 1536}, {1920, 1080}, {1023, 767}};
    for (const auto& [width, height] : windows) {
        const TViewport v = FitBuffer(width, height, BufferWidth, BufferHeight);
        const int right = v.Left + v.Width - 1;
        const int bottom = v.Top + v.Height - 1;
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        // Walking the four border lines is enough to meet every column and row of the viewport
        // once on each side, without testing each pixel.
        for (int wx = v.Left; wx <= right; ++wx) {
            ASSERT_TRUE(InBuffer(v, wx, v.Top)) << "at " << wx;
            ASSERT_TRUE(InBuffer(v, wx, bottom)) << "at " << wx;
        }
        for (int wy = v.Top; wy <= bottom; ++wy) {
            ASSERT_TRUE(InBuffer(v, v.Left, wy)) << "at " << wy;
            ASSERT_TRUE(InBuffer(v, right, wy)) << "at " << wy;
        }
        // One step outside must miss. At 2048 x 1536 the position -1 has to become -1; dividing by
        // 2 with truncation would give 0 and count as a hit.
        EXPECT_FALSE(InBuffer(v, v.Left - 1, v.Top));
        EXPECT_FALSE(InBuffer(v, right + 1, v.Top));
        EXPECT_FALSE(InBuffer(v, v.Left, v.Top - 1));
        EXPECT_FALSE(InBuffer(v, v.Left, bottom + 1));
    }
}

} // namespace
} // namespace mapedit::testing
