#include "draw/cell_marker.h"

#include "draw/map_view.h"
#include "draw/overlay_font.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>

namespace mapedit {
namespace {

TMarkerInk InkAt(const std::vector<TMarkerInk>& mask, int size, int x, int y) {
    return mask[static_cast<std::size_t>(y) * size + x];
}

int Count(const std::vector<TMarkerInk>& mask, TMarkerInk ink) {
    int n = 0;
    for (const TMarkerInk m : mask) {
        n += m == ink ? 1 : 0;
    }
    return n;
}

// The number of inked pixels of the overlay face's digits of `text`.
int DigitInk(const std::string& text) {
    int n = 0;
    for (const char c : text) {
        const std::uint8_t* rows = OverlayGlyph(c);
        for (int y = 0; y < 7; ++y) {
            n += std::popcount(static_cast<unsigned>(rows[y]));
        }
    }
    return n;
}

TEST(CellMarker, OnlyOccupiedCellsWithoutAPictureGetOne) {
    struct TCase {
        std::uint16_t Code;
        bool Marked;
    };
    const TCase cases[] = {{0, false},  {1, false},   {20, false},  {46, false},
                           {47, true},  {53, true},   {66, true},   {67, true},
                           {300, true}, {4096, true}, {65535, true}};
    for (const TCase& c : cases) {
        EXPECT_EQ(NeedsCellMarker(c.Code), c.Marked) << "code " << c.Code;
    }
}

TEST(CellMarker, FullCellShowsTheWholeNumberInsideADashedOutline) {
    for (const std::uint16_t code : {47, 300, 1234}) {
        const std::vector<TMarkerInk> mask = CellMarkerMask(code, 32);
        ASSERT_EQ(mask.size(), 32u * 32u);
        // Every digit pixel of the overlay face is there, and nothing else of the digits.
        EXPECT_EQ(Count(mask, TMarkerInk::Digit), DigitInk(std::to_string(code))) << code;
        // The outline stands two pixels in, clear of the grid on the cell's edge; its corners
        // are inked and it is dashed, not solid.
        for (const auto& [x, y] : {std::pair{2, 2}, {29, 2}, {2, 29}, {29, 29}}) {
            EXPECT_EQ(InkAt(mask, 32, x, y), TMarkerInk::Line) << code << " at " << x << "," << y;
        }
        int top = 0;
        for (int x = 0; x < 32; ++x) {
            EXPECT_EQ(InkAt(mask, 32, x, 0), TMarkerInk::None);
            EXPECT_EQ(InkAt(mask, 32, 0, x), TMarkerInk::None);
            top += InkAt(mask, 32, x, 2) == TMarkerInk::Line ? 1 : 0;
        }
        EXPECT_GT(top, 8) << code;
        EXPECT_LT(top, 28) << code;
    }
}

TEST(CellMarker, NumberTooWideForTheOutlineBreaksItAndStillReads) {
    const std::vector<TMarkerInk> mask = CellMarkerMask(65535, 32);
    EXPECT_EQ(Count(mask, TMarkerInk::Digit), DigitInk("65535"));
    // The label's rows cut the side lines; the corners stay.
    EXPECT_EQ(InkAt(mask, 32, 2, 15), TMarkerInk::Digit);
    EXPECT_EQ(InkAt(mask, 32, 2, 2), TMarkerInk::Line);
    EXPECT_EQ(InkAt(mask, 32, 29, 29), TMarkerInk::Line);
}

TEST(CellMarker, SmallCellsShowWhatFits) {
    struct TCase {
        std::uint16_t Code;
        int Size;
        bool Digits;
    };
    const TCase cases[] = {{47, 16, true}, {300, 16, false},   {47, 8, false},   {9, 9, true},
                           {9, 8, false},  {65535, 20, false}, {65535, 1, false}};
    for (const TCase& c : cases) {
        const std::vector<TMarkerInk> mask = CellMarkerMask(c.Code, c.Size);
        ASSERT_EQ(mask.size(), static_cast<std::size_t>(c.Size * c.Size));
        EXPECT_EQ(Count(mask, TMarkerInk::Digit) > 0, c.Digits) << c.Code << " at " << c.Size;
        // Below the full size the outline runs on the cell's edge; its corners are inked.
        EXPECT_EQ(InkAt(mask, c.Size, 0, 0), TMarkerInk::Line) << c.Code << " at " << c.Size;
        EXPECT_EQ(InkAt(mask, c.Size, c.Size - 1, c.Size - 1), TMarkerInk::Line);
    }
    // At 8 pixels a cell shows a dotted square with nothing inside.
    const std::vector<TMarkerInk> small = CellMarkerMask(300, 8);
    for (int y = 1; y < 7; ++y) {
        for (int x = 1; x < 7; ++x) {
            EXPECT_EQ(InkAt(small, 8, x, y), TMarkerInk::None);
        }
    }
    EXPECT_TRUE(CellMarkerMask(47, 0).empty());
}

TEST(CellMarker, DrawingPaintsTheMaskAndStaysInsideTheClip) {
    TBackBuffer buffer;
    buffer.Fill(1);
    DrawCellMarker(buffer, 300, 100, 200, 32, MapViewRect);
    const std::vector<TMarkerInk> mask = CellMarkerMask(300, 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const TMarkerInk ink = InkAt(mask, 32, x, y);
            const std::uint16_t expected = ink == TMarkerInk::None    ? 1
                                           : ink == TMarkerInk::Digit ? MarkerDigitColour
                                                                      : MarkerLineColour;
            ASSERT_EQ(buffer.At(100 + x, 200 + y), expected) << x << "," << y;
        }
    }

    // A cell across the view's corner and one across the screen's edge draw only their part
    // inside the view.
    buffer.Fill(1);
    DrawCellMarker(buffer, 65535, 1000, 620, 32, MapViewRect);
    DrawCellMarker(buffer, 65535, -16, -16, 32, MapViewRect);
    int changed = 0;
    for (int y = 0; y < ScreenHeight; ++y) {
        for (int x = 0; x < ScreenWidth; ++x) {
            if (buffer.At(x, y) != 1) {
                ++changed;
                ASSERT_LT(y, MapViewHeight) << "marker drawn over the tool panel at " << x;
            }
        }
    }
    EXPECT_GT(changed, 0);
}

} // namespace
} // namespace mapedit
