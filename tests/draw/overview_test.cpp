/*
 * Checks the whole-map overview in three stages that build on each other. The layout tests turn a
 * map size into a cell size and offsets, then go back from pixels to cells and on to the scroll
 * frame. The reduction tests shrink 32 x 32 pictures to a cell size and compare them with averages
 * worked out here. The drawing tests use a fixture whose painter lives through several frames, so
 * they cover both the pixels of a frame and what the painter keeps between frames. Cells count
 * from 1 throughout, while pixels and scroll offsets count from 0.
 */
#include "draw/overview.h"

#include "draw/cell_marker.h"
#include "draw/picture_loader.h"
#include "map/object_catalogue.h"

#include <gtest/gtest.h>

#include <set>

namespace mapedit {
namespace {

// --- layout and clicks ---

struct TLayoutCase {
    // Map size in cells.
    int Width, Height;
    // Expected cell size and the top left pixel of the map inside the view.
    int CellPixels, Left, Top;
};

// The view is 1024 x 640 and a cell is at most 32 pixels. For 50 x 30, the width allows 1024 / 50
// = 20 and the height 640 / 30 = 21, so the cell is 20; the map then takes 1000 x 600 and centring
// leaves 12 on the left and 20 on top. A 1 x 1 map hits the limit of 32 and starts at (1024 - 32)
// / 2 = 496.
const TLayoutCase LayoutCases[] = {
    {128, 80, 8, 0, 0},   {64, 40, 16, 0, 0},  {32, 20, 32, 0, 0}, {50, 30, 20, 12, 20},
    {1, 1, 32, 496, 304}, {128, 1, 8, 0, 316}, {1, 80, 8, 508, 0}, {20, 12, 32, 192, 128},
};

TEST(OverviewLayout, LargestWholeCellThatFitsWithTheMapCentred) {
    for (const TLayoutCase& c : LayoutCases) {
        const TOverviewLayout layout = OverviewLayoutFor(c.Width, c.Height);
        EXPECT_EQ(layout.CellPixels, c.CellPixels) << c.Width << "x" << c.Height;
        EXPECT_EQ(layout.Left, c.Left) << c.Width << "x" << c.Height;
        EXPECT_EQ(layout.Top, c.Top) << c.Width << "x" << c.Height;
    }
}

TEST(OverviewLayout, ClickGivesTheCellEverywhereOnTheMapAndNothingBesideIt) {
    for (const TLayoutCase& c : LayoutCases) {
        const TOverviewLayout layout = OverviewLayoutFor(c.Width, c.Height);
        // Goes from cell to rectangle and back to the cell, so the two functions have to agree for
        // every cell of the map.
        for (int row = 1; row <= c.Height; ++row) {
            for (int column = 1; column <= c.Width; ++column) {
                const TCell cell{column, row};
                const TRect r = OverviewCellRect(layout, cell);
                // Right and Bottom lie one past the cell, hence the - 1. Testing the four corners
                // catches a rounding slip at a border with a neighbour.
                for (const auto& [x, y] : {std::pair{r.Left, r.Top},
                                           {r.Right - 1, r.Bottom - 1},
                                           {r.Left, r.Bottom - 1},
                                           {r.Right - 1, r.Top}}) {
                    ASSERT_EQ(OverviewCellAt(layout, x, y), cell)
                        << c.Width << "x" << c.Height << " at " << x << "," << y;
                }
            }
        }
        const TRect map = layout.MapRect();
        ASSERT_LE(map.Right, MapViewWidth);
        ASSERT_LE(map.Bottom, MapViewHeight);
        // One pixel beyond each side of the map. For the 128 x 80 map these points also lie
        // outside the view, at x = -1 or x = 1024 for instance, and must still give no cell.
        for (const auto& [x, y] : {std::pair{map.Left - 1, map.Top},
                                   {map.Left, map.Top - 1},
                                   {map.Right, map.Bottom - 1},
                                   {map.Right - 1, map.Bottom}}) {
            EXPECT_EQ(OverviewCellAt(layout, x, y), std::nullopt)
                << c.Width << "x" << c.Height << " at " << x << "," << y;
        }
    }
}

// The frame covers the 32 x 20 cells of the normal view, moved by the scroll and cut to the map.
// For 50 x 30 scrolled by (18, 10), the left is 12 + 18 * 20 = 372 and the right 372 + 32 * 20 =
// 1012. The 20 x 12 map is smaller than the view, so its frame ends at the map's edge: 192 + 20 *
// 32 = 832.
TEST(OverviewLayout, FrameFollowsTheScroll) {
    struct TCase {
        int Width, Height, ScrollX, ScrollY;
        TRect Frame;
    };
    const TCase cases[] = {
        {128, 80, 0, 0, {0, 0, 256, 160}},       {128, 80, 1, 0, {8, 0, 264, 160}},
        {128, 80, 0, 1, {0, 8, 256, 168}},       {128, 80, 96, 60, {768, 480, 1024, 640}},
        {64, 40, 32, 20, {512, 320, 1024, 640}}, {32, 20, 0, 0, {0, 0, 1024, 640}},
        {50, 30, 18, 10, {372, 220, 1012, 620}}, {20, 12, 0, 0, {192, 128, 832, 512}},
        {128, 1, 5, 0, {40, 316, 296, 324}},
    };
    for (const TCase& c : cases) {
        const TRect frame =
            OverviewViewFrame(OverviewLayoutFor(c.Width, c.Height), c.ScrollX, c.ScrollY);
        EXPECT_EQ(frame.Left, c.Frame.Left) << c.Width << "x" << c.Height;
        EXPECT_EQ(frame.Top, c.Frame.Top) << c.Width << "x" << c.Height;
        EXPECT_EQ(frame.Right, c.Frame.Right) << c.Width << "x" << c.Height;
        EXPECT_EQ(frame.Bottom, c.Frame.Bottom) << c.Width << "x" << c.Height;
    }
}

// --- reduced pictures ---

constexpr std::uint16_t Key = ToRgb565(clFuchsia);
constexpr std::uint16_t White = ToRgb565(255, 255, 255);
constexpr std::uint16_t Red = ToRgb565(255, 0, 0);

// A 32 x 32 picture with fuchsia as its transparent colour, painted by `paint(x, y)`.
template <typename F> TPicture MakePicture(F&& paint) {
    // The values from `paint` are display pixels already and are stored without conversion, so a
    // pixel counts as transparent when `paint` returns Key.
    std::vector<std::uint16_t> pixels(32 * 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            pixels[static_cast<std::size_t>(y) * 32 + x] = paint(x, y);
        }
    }
    return TPicture("test", 32, 32, true, clFuchsia, std::move(pixels));
}

TEST(ReducedPicture, AveragesTheOpaqueAreaAndKeepsWhatIsMostlyTransparentOut) {
    // Left half red; in the right half, the block of small pixel (4, 0) has 8 of its 16
    // pixels white (a tie keeps it), the block of (5, 0) 7 of 16 black (mostly transparent),
    // and the block of (6, 0) a white and black checker.
    const TPicture picture = MakePicture([](int x, int y) -> std::uint16_t {
        if (x < 16) {
            return Red;
        }
        if (x < 20 && y < 4) {
            // Two rows of four white pixels, 8 of 16: exactly half.
            return y < 2 ? White : Key;
        }
        if (x < 24 && y < 4) {
            // Numbers the block's pixels row by row from 0 to 15 and blackens the first 7, one
            // short of half.
            return (y * 4 + x - 20) < 7 ? 0 : Key;
        }
        if (x < 28 && y < 4) {
            return (x + y) % 2 ? White : 0;
        }
        return Key;
    });
    const TReducedPicture small(picture, 8);
    ASSERT_EQ(small.Size(), 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_TRUE(small.Opaque(x, y));
            EXPECT_EQ(small.Pixel(x, y), Red);
        }
    }
    EXPECT_TRUE(small.Opaque(4, 0));
    EXPECT_EQ(small.Pixel(4, 0), White) << "the transparent half does not darken the white";
    EXPECT_FALSE(small.Opaque(5, 0));
    EXPECT_TRUE(small.Opaque(6, 0));
    // Averages are taken per channel in 565 units. Eight white pixels of 16 give red 8 * 31 = 248,
    // rounded (248 + 8) / 16 = 16, and green 8 * 63 = 504, rounded to 32. ToRgb565 drops the low
    // bits, so 132 packs to 16 and 130 to 32.
    EXPECT_EQ(small.Pixel(6, 0), ToRgb565(132, 130, 132)) << "half white, half black";
    EXPECT_FALSE(small.Opaque(7, 0));
    EXPECT_FALSE(small.Opaque(4, 1));

    // A size that does not divide the cell weighs the pixels it cuts: small pixel 9 of 20
    // covers picture columns 14.4 to 16, all red; pixel 10 covers 16 to 17.6, transparent.
    const TReducedPicture odd(picture, 20);
    // Row 19 covers picture rows 30.4 to 32, well below the painted blocks, so only the border
    // between the red and the transparent half decides here.
    EXPECT_TRUE(odd.Opaque(9, 19));
    EXPECT_EQ(odd.Pixel(9, 19), Red);
    EXPECT_FALSE(odd.Opaque(10, 19));
}

// The map pictures reduced by whole blocks, the plain way: a block is transparent when fewer
// than half of its pixels are opaque, otherwise the rounded average of those.
void ExpectBlockAverages(const TPicture& picture, int size) {
    const TReducedPicture reduced(picture, size);
    // Exact only for sizes that divide 32; the callers pass 32, 16 and 8, giving blocks of 1, 4
    // and 16 pixels.
    const int block = 32 / size;
    const std::uint16_t key = ToRgb565(picture.TransparentColor());
    for (int sy = 0; sy < size; ++sy) {
        for (int sx = 0; sx < size; ++sx) {
            int n = 0, r = 0, g = 0, b = 0;
            for (int y = sy * block; y < (sy + 1) * block; ++y) {
                for (int x = sx * block; x < (sx + 1) * block; ++x) {
                    const std::uint16_t p = picture.Pixel(x, y);
                    // In an opaque picture a pixel that happens to equal the key is an ordinary
                    // colour and counts towards the average.
                    if (picture.Transparent() && p == key) {
                        continue;
                    }
                    ++n;
                    r += p >> 11;
                    g += (p >> 5) & 0x3F;
                    b += p & 0x1F;
                }
            }
            // A tie stays opaque: in a 4 x 4 block, 8 pixels pass and 7 do not. It also ensures n
            // is at least 1 wherever the average below divides by it.
            const bool opaque = n * 2 >= block * block;
            ASSERT_EQ(reduced.Opaque(sx, sy), opaque)
                << picture.Name() << " at " << size << ": " << sx << "," << sy;
            if (opaque) {
                // Adding n / 2 rounds to the nearest value: a sum of 5 over 3 pixels gives (5 + 1)
                // / 3 = 2.
                const auto avg = [n](int sum) { return (sum + n / 2) / n; };
                ASSERT_EQ(reduced.Pixel(sx, sy), (avg(r) << 11) | (avg(g) << 5) | avg(b))
                    << picture.Name() << " at " << size << ": " << sx << "," << sy;
            }
        }
    }
}

TEST(ReducedPicture, EveryMapPictureAtTheThreeSizes) {
    const TPictureList& dxImage = EmbeddedPictures().DXImage;
    for (int code = FirstObjectCode; code <= LastObjectCode; ++code) {
        // FindObjectKind is dereferenced unchecked, so every code from FirstObjectCode to
        // LastObjectCode must have an entry in the catalogue.
        const TPicture& picture = dxImage.Find(FindObjectKind(code)->MapPicture);
        ASSERT_EQ(picture.Width(), 32);
        ASSERT_EQ(picture.Height(), 32);
        for (const int size : {32, 16, 8}) {
            ExpectBlockAverages(picture, size);
        }
    }
    // The key keeps its see-through pixels: a small key does not fill its cell.
    const TReducedPicture key(dxImage.Find("Ключ0"), 8);
    int opaque = 0;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            opaque += key.Opaque(x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(opaque, 0);
    EXPECT_LT(opaque, 40);
}

// --- drawing ---

class OverviewDrawing : public ::testing::Test {
protected:
    // Declared before Backdrop and Painter because members are initialised in declaration order
    // and both of those read it.
    const TPictureSet& Pictures = EmbeddedPictures();
    const std::uint16_t Backdrop = BackdropColour(Pictures.DXImageCursor.Find("Фон"));
    // Kept across the Draw calls of one test, which lets the tests see what it reuses from earlier
    // frames.
    TOverviewPainter Painter{Pictures.DXImage, Backdrop};
    TMapGrid<std::uint16_t> Codes;
    TBackBuffer Buffer;

    void Draw(int width, int height, int scrollX, int scrollY, int posX, int posY) {
        // Every frame starts from a buffer full of 1, so a pixel the painter leaves alone still
        // reads 1 and nothing survives from the frame before.
        Buffer.Fill(1);
        Painter.Draw(Buffer, {Codes, width, height, scrollX, scrollY, posX, posY});
    }
};

TEST_F(OverviewDrawing, FullMapShowsEveryCellAndTouchesNothingBelowTheView) {
    Codes(1, 1) = 1;     // bricks, in the view's frame
    Codes(64, 50) = 3;   // concrete
    Codes(100, 70) = 47; // no picture
    Codes(101, 70) = 300;
    Codes(128, 80) = 6;            // a key, mostly see-through
    // At 8 pixels a cell, the scroll of (40, 20) puts the frame at x 320 to 576 and y 160 to 320,
    // away from the cells compared pixel by pixel below.
    Draw(128, 80, 40, 20, 10, 70); // the cursor far from the other marks

    // An ASSERT in here leaves the lambda, not the test, so the checks after a failing call still
    // run.
    const auto expectPicture = [&](TCell cell, std::uint16_t code) {
        const TReducedPicture* reduced = Painter.Reduced(code, 8);
        ASSERT_NE(reduced, nullptr);
        const int left = (cell.Column - 1) * 8;
        const int top = (cell.Row - 1) * 8;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                ASSERT_EQ(Buffer.At(left + x, top + y),
                          reduced->Opaque(x, y) ? reduced->Pixel(x, y) : Backdrop)
                    << "code " << code << " at " << x << "," << y;
            }
        }
    };
    expectPicture({64, 50}, 3);
    expectPicture({128, 80}, 6);
    // This pixel belongs to column 51, row 11, which holds code 0.
    EXPECT_EQ(Buffer.At(8 * 50 + 4, 8 * 10 + 4), Backdrop) << "an empty cell";

    // At 8 pixels neither number fits, so the mask holds outline pixels and gaps but no digits,
    // and two colours are enough for the expected value.
    for (const auto& [column, code] : {std::pair{100, 47}, {101, 300}}) {
        const std::vector<TMarkerInk> mask = CellMarkerMask(static_cast<std::uint16_t>(code), 8);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const std::uint16_t pixel = Buffer.At((column - 1) * 8 + x, 69 * 8 + y);
                ASSERT_EQ(pixel, mask[static_cast<std::size_t>(y) * 8 + x] == TMarkerInk::None
                                     ? Backdrop
                                     : MarkerLineColour)
                    << "code " << code << " at " << x << "," << y;
            }
        }
    }

    // The frame straddles the edge of columns 41..72 and rows 21..40; the cursor's mark rings
    // its cell.
    EXPECT_EQ(Buffer.At(40 * 8, 30 * 8), ViewFrameColour);
    // With the line above, this shows the frame's left side inked on both sides of the cell border
    // at x = 320.
    EXPECT_EQ(Buffer.At(40 * 8 - 1, 30 * 8), ViewFrameColour);
    EXPECT_EQ(Buffer.At(72 * 8, 30 * 8), ViewFrameColour);
    EXPECT_EQ(Buffer.At(50 * 8, 20 * 8), ViewFrameColour);
    EXPECT_EQ(Buffer.At(50 * 8, 40 * 8 - 1), ViewFrameColour);
    EXPECT_EQ(Buffer.At(45 * 8, 30 * 8), Backdrop) << "inside the frame";
    // Column 10 spans x 72 to 79. This is its first pixel, and the next check reads x = 80, just
    // past its right edge.
    EXPECT_EQ(Buffer.At(9 * 8, 69 * 8 + 3), CursorMarkColour);
    EXPECT_EQ(Buffer.At(10 * 8, 69 * 8 + 3), CursorMarkColour);

    for (int y = MapViewHeight; y < ScreenHeight; ++y) {
        for (int x = 0; x < ScreenWidth; ++x) {
            ASSERT_EQ(Buffer.At(x, y), 1) << "drawn below the map view at " << x << "," << y;
        }
    }
}

TEST_F(OverviewDrawing, SmallMapIsCentredOnTheDarkerScreen) {
    Codes(1, 1) = 3;
    Draw(20, 12, 0, 0, 20, 12);
    // A 20 x 12 map at 32 pixels fills x 192 to 831 and y 128 to 511; the three points checked
    // next lie around it.
    const std::uint16_t outside = OutsideMapColour(Backdrop);
    EXPECT_EQ(Buffer.At(0, 0), outside);
    EXPECT_EQ(Buffer.At(150, 300), outside);
    EXPECT_EQ(Buffer.At(1023, 639), outside);
    EXPECT_EQ(Buffer.At(500, 300), Backdrop);
    const TPicture& concrete = Pictures.DXImage.Find("Бетон");
    // Cells are as large as the pictures here, so each block is a single pixel and the picture
    // appears as it is.
    EXPECT_EQ(Buffer.At(192 + 10, 128 + 10), concrete.Pixel(10, 10)) << "full size: unchanged";
    EXPECT_EQ(Buffer.At(500, 700), 1);
}

TEST_F(OverviewDrawing, EveryChangeOfTheMapShowsInTheNextFrame) {
    const auto cellPixel = [&](int column, int row, int x, int y) {
        return Buffer.At((column - 1) * 8 + x, (row - 1) * 8 + y);
    };
    // Held while later draws reduce the same picture at other sizes and read again at the end, so
    // the painter must keep this object in place.
    const TReducedPicture& bricks = *Painter.Reduced(1, 8);
    Draw(128, 80, 0, 0, 1, 1);
    // The cursor and the frame stay near the top left corner in this test, so neither covers cell
    // (60, 50).
    EXPECT_EQ(cellPixel(60, 50, 4, 4), Backdrop);

    Codes(60, 50) = 1; // placed
    Draw(128, 80, 0, 0, 1, 1);
    EXPECT_EQ(cellPixel(60, 50, 4, 4), bricks.Pixel(4, 4));

    Codes(60, 50) = 300; // loaded over it
    Draw(128, 80, 0, 0, 1, 1);
    EXPECT_EQ(cellPixel(60, 50, 0, 0), MarkerLineColour);
    // The marker inks the cell's corner but leaves its middle open, so bricks left over from the
    // previous frame would show here.
    EXPECT_EQ(cellPixel(60, 50, 4, 4), Backdrop);

    Codes(60, 50) = 0; // erased
    Draw(128, 80, 0, 0, 1, 1);
    // Reads the whole cell, since a remnant of the marker could sit on any of its outline pixels.
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            ASSERT_EQ(cellPixel(60, 50, x, y), Backdrop);
        }
    }

    // A new size draws the whole map anew, and so does the return to the old one.
    Codes(1, 1) = 1;
    // Column 100 lies outside the 64 x 40 and 32 x 20 maps, so this cell can show again only if
    // the last draw paints the full map.
    Codes(100, 1) = 1;
    Draw(64, 40, 0, 0, 1, 1);
    EXPECT_EQ(Buffer.At(8, 8), Painter.Reduced(1, 16)->Pixel(8, 8));
    Draw(32, 20, 0, 0, 1, 1);
    Draw(128, 80, 0, 0, 1, 1);
    EXPECT_EQ(cellPixel(100, 1, 4, 4), bricks.Pixel(4, 4));
}

TEST_F(OverviewDrawing, PicturesAreReducedOncePerPictureAndSize) {
    for (int code = FirstObjectCode; code <= LastObjectCode; ++code) {
        // Gives each object code its own column in row 1, so a single frame needs every map
        // picture.
        Codes(code, 1) = static_cast<std::uint16_t>(code);
    }
    // Counts distinct picture names rather than codes, because codes that share a picture must
    // share its reduced copy too.
    std::set<std::string_view> pictures;
    for (int code = FirstObjectCode; code <= LastObjectCode; ++code) {
        pictures.insert(FindObjectKind(code)->MapPicture);
    }
    Draw(128, 80, 0, 0, 1, 1);
    EXPECT_EQ(Painter.ReducedCount(), pictures.size()) << "codes 20 and 21 share one picture";
    // Moving the scroll and the cursor keeps the cell size at 8, so nothing new may be reduced.
    Draw(128, 80, 3, 4, 2, 2);
    EXPECT_EQ(Painter.ReducedCount(), pictures.size());
    // Cells grow to 16 pixels, which adds a second reduced copy of each picture; going back to 8
    // below must find the first copies still there.
    Draw(64, 40, 0, 0, 1, 1);
    EXPECT_EQ(Painter.ReducedCount(), 2 * pictures.size());
    Draw(128, 80, 0, 0, 1, 1);
    EXPECT_EQ(Painter.ReducedCount(), 2 * pictures.size());
    // Code 0 is an empty cell and 47 has no picture: both give null instead of a reduced picture.
    EXPECT_EQ(Painter.Reduced(0, 8), nullptr);
    EXPECT_EQ(Painter.Reduced(47, 8), nullptr);
}

} // namespace
} // namespace mapedit
