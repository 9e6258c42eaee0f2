/*
 * Checks the arithmetic and drawing behind the map view: which cell a pixel belongs to, how far to
 * scroll for a given cell, which colours the view uses, what is dimmed and where markers go. Cells
 * count from 1 while pixels and scroll count from 0, so the expected values carry that offset of
 * one. Most tests pass plain numbers or a buffer filled with one value to a free function; only
 * the backdrop colour test runs an editor, because it needs a drawn screen and a loaded picture.
 */
#include "draw/map_view.h"

#include "draw/cell_marker.h"
#include "editor_harness.h"

#include <gtest/gtest.h>

#include <map>

namespace mapedit::testing {
namespace {

TEST(MapViewClick, GivesTheCellUnderThePointerAtEveryEdge) {
    struct TCase {
        int Width, Height, ScrollX, ScrollY, X, Y;
        std::optional<TCell> Cell;
    };
    // The expected column is X / 32 + ScrollX + 1, and rows work alike: X 1023 with scroll 96
    // gives 31 + 96 + 1 = 128. The -1 cases matter because C++ division rounds toward zero: -1 /
    // 32 is 0, which would pass for the first cell.
    const TCase cases[] = {
        // A full map, not scrolled and scrolled to its far corner.
        {128, 80, 0, 0, 0, 0, TCell{1, 1}},
        {128, 80, 0, 0, 31, 31, TCell{1, 1}},
        {128, 80, 0, 0, 32, 32, TCell{2, 2}},
        {128, 80, 0, 0, 1023, 639, TCell{32, 20}},
        {128, 80, 96, 60, 0, 0, TCell{97, 61}},
        {128, 80, 96, 60, 1023, 639, TCell{128, 80}},
        // Off the view: the tool panel, left of it, the letterbox beyond it.
        {128, 80, 0, 0, 0, 640, std::nullopt},
        {128, 80, 0, 0, -1, 0, std::nullopt},
        {128, 80, 0, 0, 1024, 0, std::nullopt},
        {128, 80, 0, 0, 0, -1, std::nullopt},
        // A map smaller than the view: the dimmed area beside it holds no cell.
        {20, 12, 0, 0, 639, 383, TCell{20, 12}},
        {20, 12, 0, 0, 640, 0, std::nullopt},
        {20, 12, 0, 0, 0, 384, std::nullopt},
        {20, 12, 0, 0, 1023, 639, std::nullopt},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(MapViewCellAt(c.Width, c.Height, c.ScrollX, c.ScrollY, c.X, c.Y), c.Cell)
            << c.Width << "x" << c.Height << " scrolled " << c.ScrollX << "," << c.ScrollY << " at "
            << c.X << "," << c.Y;
    }
}

TEST(MapViewClick, ScrollPutsTheCellInTheMiddleAsFarAsTheEdgesAllow) {
    struct TCase {
        int Width, Height;
        TCell Cell;
        TScroll Scroll;
    };
    // The expected scroll is column - 17 and row - 11, held between 0 and the map size less the
    // view's 32 by 20 cells. Column 128 of 128 asks for 111 and gets 96. On a 20 by 12 map the
    // upper limit is negative, and 0 has to win.
    const TCase cases[] = {
        {128, 80, {1, 1}, {0, 0}},     {128, 80, {17, 11}, {0, 0}},    {128, 80, {18, 12}, {1, 1}},
        {128, 80, {64, 40}, {47, 29}}, {128, 80, {128, 80}, {96, 60}}, {64, 40, {40, 30}, {23, 19}},
        {32, 20, {32, 20}, {0, 0}},    {50, 30, {50, 1}, {18, 0}},     {20, 12, {20, 12}, {0, 0}},
        {128, 1, {100, 1}, {83, 0}},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ScrollCentredOn(c.Width, c.Height, c.Cell), c.Scroll)
            << c.Width << "x" << c.Height << " cell " << c.Cell.Column << "," << c.Cell.Row;
    }
    // Wherever the click lands, the cell ends up in the view, within the scroll's range, and in
    // the middle column and row (17, 11) unless an edge of the map is in the way.
    for (const auto& [width, height] : {std::pair{128, 80}, {64, 40}, {50, 30}, {33, 21}}) {
        // Every size here is larger than the view, so the upper limits checked below are never
        // negative. At 33 by 21 the scroll can only be 0 or 1, both of them limits, so the middle
        // is not checked there.
        for (int row = 1; row <= height; ++row) {
            for (int column = 1; column <= width; ++column) {
                const TScroll s = ScrollCentredOn(width, height, {column, row});
                ASSERT_GE(s.ScrollMapX, 0);
                ASSERT_LE(s.ScrollMapX, width - ViewColumns);
                ASSERT_GE(s.ScrollMapY, 0);
                ASSERT_LE(s.ScrollMapY, height - ViewRows);
                const int viewColumn = column - s.ScrollMapX;
                const int viewRow = row - s.ScrollMapY;
                // At either limit the cell may stand off the middle, as column 128 of 128 does in
                // view column 32, so only scrolls strictly between the limits are held to 17.
                if (s.ScrollMapX > 0 && s.ScrollMapX < width - ViewColumns) {
                    ASSERT_EQ(viewColumn, 17) << width << "x" << height << " " << column;
                }
                if (s.ScrollMapY > 0 && s.ScrollMapY < height - ViewRows) {
                    ASSERT_EQ(viewRow, 11) << width << "x" << height << " " << row;
                }
                ASSERT_TRUE(viewColumn >= 1 && viewColumn <= ViewColumns && viewRow >= 1 &&
                            viewRow <= ViewRows);
            }
        }
    }
}

TEST(MapViewColours, BackdropColourIsWhatAnEmptyMapViewMostlyShows) {
    TEditorHarness editor;
    editor.Tick();
    std::map<std::uint16_t, int> counts;
    for (int y = 0; y < MapViewHeight; ++y) {
        for (int x = 0; x < MapViewWidth; ++x) {
            ++counts[editor.F().BackBuffer().At(x, y)];
        }
    }
    std::uint16_t most = 0;
    int mostCount = 0;
    // The map runs in ascending pixel order and the comparison is strict, so on a tie the lowest
    // pixel value wins.
    for (const auto& [pixel, count] : counts) {
        if (count > mostCount) {
            most = pixel;
            mostCount = count;
        }
    }
    const std::uint16_t backdrop = BackdropColour(editor.F().DXImageCursor.Find("Фон"));
    EXPECT_EQ(backdrop, most);
    // Beside a small map the screen is plainly darker than the backdrop.
    const std::uint16_t outside = OutsideMapColour(backdrop);
    // Compares bits 5 to 10 of the pixels: a backdrop value of 21 allows at most 10 outside.
    EXPECT_LT((outside >> 5) & 0x3F, ((backdrop >> 5) & 0x3F) / 2 + 1);
    // Needed on its own: with 0 in those bits, two equal colours would pass the check above.
    EXPECT_NE(outside, backdrop);
}

TEST(MapViewDimming, CoversExactlyTheViewBeyondASmallMap) {
    struct TCase {
        int Width, Height;
        int Right, Bottom; // where the map's cells end on the screen
    };
    const TCase cases[] = {{20, 12, 640, 384}, {32, 12, 1024, 384}, {20, 20, 640, 640},
                           {1, 1, 32, 32},     {32, 20, 1024, 640}, {128, 80, 1024, 640}};
    TMapGrid<std::uint16_t> codes;
    for (const TCase& c : cases) {
        TBackBuffer buffer;
        buffer.Fill(1);
        DimOutsideMap(buffer, {codes, c.Width, c.Height, 0, 0, 1, 1}, 2);
        // Runs over the whole screen, not just the view, so dimming that spilled into the rows
        // below the view would fail too.
        for (int y = 0; y < ScreenHeight; y += 1) {
            for (int x = 0; x < ScreenWidth; x += 1) {
                const bool beside = y < MapViewHeight && (x >= c.Right || y >= c.Bottom);
                ASSERT_EQ(buffer.At(x, y), beside ? 2 : 1)
                    << c.Width << "x" << c.Height << " at " << x << "," << y;
            }
        }
    }
}

TEST(MapViewMarkers, DrawnForTheVisibleCellsWithoutAPictureOnly) {
    TMapGrid<std::uint16_t> codes;
    codes(11, 6) = 300;  // the view's top-left cell
    codes(42, 25) = 47;  // the view's bottom-right cell
    codes(10, 6) = 300;  // scrolled off to the left
    codes(12, 6) = 1;    // bricks: a picture, no marker
    codes(43, 25) = 999; // scrolled off to the right
    TBackBuffer buffer;
    buffer.Fill(1);
    // Scrolled by 10 and 5, the view spans columns 11 to 42 and rows 6 to 25.
    DrawMapViewMarkers(buffer, {codes, 64, 40, 10, 5, 1, 1});
    int changed = 0;
    for (int y = 0; y < ScreenHeight; ++y) {
        for (int x = 0; x < ScreenWidth; ++x) {
            if (buffer.At(x, y) == 1) {
                continue;
            }
            ++changed;
            const bool inFirst = x < 32 && y < 32;
            const bool inLast = x >= 992 && y >= 608 && y < 640;
            ASSERT_TRUE(inFirst || inLast) << "marker ink at " << x << "," << y;
        }
    }
    int expected = 0;
    for (const std::uint16_t code : {300, 47}) {
        for (const TMarkerInk ink : CellMarkerMask(code, 32)) {
            expected += ink != TMarkerInk::None ? 1 : 0;
        }
    }
    // The position check alone would pass with nothing drawn; the count also catches a missing or
    // clipped marker.
    EXPECT_EQ(changed, expected);
}

} // namespace
} // namespace mapedit::testing
