// Tests for converting the back buffer into a window's pixels without SDL: the computed path for
// 32-bit XRGB must give exactly the table's pixels, and is taken only when the table is the one
// it computes. Converting only what changed from the frame before must leave the window as a
// whole conversion would.
#include "platform/frame_converter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace mapedit::testing {
namespace {

// SDL's table for 32-bit XRGB at 1:1, written out channel by channel.
std::vector<std::uint32_t> SdlXrgbTable() {
    std::vector<std::uint32_t> table(TFrameConverter::TableSize);
    for (std::uint32_t value = 0; value < table.size(); ++value) {
        const std::uint32_t r = value >> 11;
        const std::uint32_t g = (value >> 5) & 63;
        const std::uint32_t b = value & 31;
        const std::uint32_t green = 4 * (g & 7) + (g >> 3) * 2040 / 63;
        table[value] = 0xFF000000U | (r * 255 / 31) << 16 | green << 8 | (b * 255 / 31);
    }
    return table;
}

// A frame 300 pixels wide (not a multiple of eight) holding every RGB565 value.
constexpr int Width = 300;
constexpr int Height = 219;
std::vector<std::uint16_t> EveryValue() {
    std::vector<std::uint16_t> frame(static_cast<std::size_t>(Width) * Height);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        frame[i] = static_cast<std::uint16_t>(i * 40503U);
    }
    return frame;
}

std::vector<std::uint32_t> Converted(const TFrameConverter& converter,
                                     const std::vector<std::uint16_t>& frame) {
    std::vector<std::uint32_t> window(frame.size());
    converter.Convert(frame.data(), Width, Height, {0, 0, Width, Height}, window.data(), Width * 4);
    return window;
}

TEST(FrameConverter, ComputesExactlyTheTablesPixels) {
    const std::vector<std::uint32_t> table = SdlXrgbTable();
    TFrameConverter converter;
    converter.SetTable(table, 4);
    ASSERT_TRUE(converter.Ready());
#if defined(__SSE2__)
    EXPECT_TRUE(converter.ComputesPixels());
#endif
    const std::vector<std::uint16_t> frame = EveryValue();
    const std::vector<std::uint32_t> window = Converted(converter, frame);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        ASSERT_EQ(window[i], table[frame[i]]) << "pixel " << i << ", value " << frame[i];
    }
}

TEST(FrameConverter, LooksUpAnyOtherTable) {
    std::vector<std::uint32_t> table = SdlXrgbTable();
    table[0x1234] = 0x00ABCDEF;
    TFrameConverter converter;
    converter.SetTable(table, 4);
    EXPECT_FALSE(converter.ComputesPixels());
    const std::vector<std::uint16_t> frame(static_cast<std::size_t>(Width) * Height, 0x1234);
    const std::vector<std::uint32_t> window = Converted(converter, frame);
    EXPECT_EQ(window.front(), 0x00ABCDEFU);
    EXPECT_EQ(window.back(), 0x00ABCDEFU);
}

TEST(FrameConverter, RefusesWhatItCannotShow) {
    TFrameConverter converter;
    converter.SetTable(std::vector<std::uint32_t>(100), 4);
    EXPECT_FALSE(converter.Ready());
    converter.SetTable(SdlXrgbTable(), 3);
    EXPECT_FALSE(converter.Ready());
    EXPECT_TRUE(TFrameConverter::CanConvert({10, 20, 2048, 1536}, 1024, 768));
    EXPECT_FALSE(TFrameConverter::CanConvert({0, 0, 800, 600}, 1024, 768));
    EXPECT_FALSE(TFrameConverter::CanConvert({0, 0, 2048, 1535}, 1024, 768));
}

// ---------------------------------------------------------------------------------------------
// Converting only what changed from the frame before

struct TChangedCase {
    const char* Title;
    int BytesPerPixel;
    bool Formula; // SDL's XRGB table, which is computed; otherwise a table to look up
    int Scale;
    int Left; // where the viewport sits in a target a few pixels larger than it
    int Top;
};

void PrintTo(const TChangedCase& c, std::ostream* os) {
    *os << c.Title;
}

// A frame of random pixels, in runs now and then so that whole groups of pixels repeat, and with
// the value where the looked-up table differs from the computed one here and there.
std::vector<std::uint16_t> RandomFrame(std::mt19937& random) {
    std::vector<std::uint16_t> frame(static_cast<std::size_t>(Width) * Height);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        frame[i] = i % 97 == 0            ? std::uint16_t{0x1234}
                   : i % 37 < 20 && i > 0 ? frame[i - 1]
                                          : static_cast<std::uint16_t>(random());
    }
    return frame;
}

// The ways a frame differs from the one before, as the pixels that change.
struct TChangePattern {
    const char* Title;
    std::vector<std::size_t> (*Pixels)(std::mt19937& random);
};

std::size_t At(int x, int y) {
    return static_cast<std::size_t>(y) * Width + x;
}

const TChangePattern ChangePatterns[] = {
    {"nothing", [](std::mt19937&) { return std::vector<std::size_t>{}; }},
    {"scattered pixels",
     [](std::mt19937& random) {
         std::vector<std::size_t> pixels;
         for (int i = 0; i < 200; ++i) {
             pixels.push_back(random() % (static_cast<std::size_t>(Width) * Height));
         }
         return pixels;
     }},
    {"whole rows",
     [](std::mt19937&) {
         std::vector<std::size_t> pixels;
         for (int y : {0, 1, 2, 100, Height - 1}) {
             for (int x = 0; x < Width; ++x) {
                 pixels.push_back(At(x, y));
             }
         }
         return pixels;
     }},
    {"first and last pixels of rows",
     [](std::mt19937&) {
         return std::vector<std::size_t>{At(0, 0), At(Width - 1, 5), At(0, Height - 1),
                                         At(Width - 1, Height - 1)};
     }},
    {"either side of a group's edge",
     [](std::mt19937&) {
         return std::vector<std::size_t>{At(7, 10),   At(8, 11),   At(295, 12),
                                         At(296, 13), At(511, 14), At(512, 14)};
     }},
    {"everything",
     [](std::mt19937&) {
         std::vector<std::size_t> pixels(static_cast<std::size_t>(Width) * Height);
         for (std::size_t i = 0; i < pixels.size(); ++i) {
             pixels[i] = i;
         }
         return pixels;
     }},
};

// SDL's XRGB table, one entry changed when the case asks for lookups, so the formula is not used.
TFrameConverter ConverterFor(const TChangedCase& c) {
    std::vector<std::uint32_t> table = SdlXrgbTable();
    if (!c.Formula) {
        table[0x1234] ^= 0x00010101;
    }
    TFrameConverter converter;
    converter.SetTable(table, c.BytesPerPixel);
    return converter;
}

class FrameConverterChangedTest : public ::testing::TestWithParam<TChangedCase> {};

TEST_P(FrameConverterChangedTest, LeavesTheTargetAsAWholeConversionWould) {
    const TChangedCase& c = GetParam();
    const TFrameConverter converter = ConverterFor(c);
    ASSERT_TRUE(converter.Ready());
#if defined(__SSE2__)
    EXPECT_EQ(converter.ComputesPixels(), c.Formula && c.BytesPerPixel == 4);
#endif
    const TViewport viewport{c.Left, c.Top, Width * c.Scale, Height * c.Scale};
    const int targetWidth = viewport.Left + viewport.Width + 3;
    const int targetHeight = viewport.Top + viewport.Height + 2;
    const int pitch = targetWidth * c.BytesPerPixel;
    const std::vector<std::uint8_t> garbage(static_cast<std::size_t>(pitch) * targetHeight, 0x5A);

    std::mt19937 random(1234);
    for (const TChangePattern& pattern : ChangePatterns) {
        SCOPED_TRACE(pattern.Title);
        const std::vector<std::uint16_t> before = RandomFrame(random);
        std::vector<std::uint16_t> frame = before;
        for (std::size_t i : pattern.Pixels(random)) {
            frame[i] = static_cast<std::uint16_t>(frame[i] + 1 + random() % 65535);
        }

        std::vector<std::uint8_t> expected = garbage;
        converter.Convert(frame.data(), Width, Height, viewport, expected.data(), pitch);
        std::vector<std::uint8_t> target = garbage;
        converter.Convert(before.data(), Width, Height, viewport, target.data(), pitch);
        std::vector<std::uint16_t> previous = before;
        std::vector<TRowBand> changed{{-5, -5}};
        converter.ConvertChanged(frame.data(), previous.data(), Width, Height, viewport,
                                 target.data(), pitch, changed);

        EXPECT_TRUE(target == expected);
        EXPECT_TRUE(previous == frame);
        // The bands are exactly the runs of rows where the frames differ.
        std::vector<TRowBand> rows;
        for (int y = 0; y < Height; ++y) {
            const auto row = [&](const std::vector<std::uint16_t>& f) {
                return std::vector<std::uint16_t>(f.begin() + At(0, y), f.begin() + At(0, y + 1));
            };
            if (row(frame) != row(before)) {
                if (!rows.empty() && rows.back().Last == y - 1) {
                    rows.back().Last = y;
                } else {
                    rows.push_back({y, y});
                }
            }
        }
        ASSERT_EQ(changed.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(changed[i].First, rows[i].First);
            EXPECT_EQ(changed[i].Last, rows[i].Last);
        }
    }
}

// The pixels of groups that did not change are not written: a target pixel that is not the
// conversion of the frame before stays as it is.
TEST_P(FrameConverterChangedTest, WritesOnlyTheGroupsThatChanged) {
    const TChangedCase& c = GetParam();
    const TFrameConverter converter = ConverterFor(c);
    const TViewport viewport{0, 0, Width * c.Scale, Height * c.Scale};
    const int pitch = viewport.Width * c.BytesPerPixel;
    std::vector<std::uint8_t> target(static_cast<std::size_t>(pitch) * viewport.Height, 0x5A);
    std::vector<std::uint16_t> previous(static_cast<std::size_t>(Width) * Height, 0);
    std::vector<std::uint16_t> frame = previous;
    constexpr int Group = TFrameConverter::GroupPixels;
    frame[At(Group + 1, 3)] = 0xFFFF; // in the second group of row 3
    std::vector<TRowBand> changed;
    converter.ConvertChanged(frame.data(), previous.data(), Width, Height, viewport, target.data(),
                             pitch, changed);
    ASSERT_EQ(changed.size(), 1U);
    EXPECT_EQ(changed[0].First, 3);
    EXPECT_EQ(changed[0].Last, 3);
    std::size_t written = 0;
    for (std::uint8_t byte : target) {
        written += byte != 0x5A ? 1 : 0;
    }
    // The group of pixels, repeated to squares; at most a byte of each pixel may be 0x5A.
    const std::size_t groupBytes =
        static_cast<std::size_t>(Group * c.Scale * c.Scale * c.BytesPerPixel);
    EXPECT_LE(written, groupBytes);
    EXPECT_GE(written, groupBytes / 2);
    const std::size_t firstWritten = static_cast<std::size_t>(3 * c.Scale) * pitch +
                                     static_cast<std::size_t>(Group * c.Scale) * c.BytesPerPixel;
    EXPECT_NE(std::memcmp(&target[firstWritten], "\x5A\x5A", 2), 0);
}

// Rows the caller says the backdrop redrew are put in unread and are then not known; a later
// frame presented without that hint puts the unknown rows in whole and learns them again. In
// every step the target is what a whole conversion gives, and the rows known hold the frame.
TEST_P(FrameConverterChangedTest, PutsRedrawnRowsInUnreadAndLearnsThemAgain) {
    const TChangedCase& c = GetParam();
    const TFrameConverter converter = ConverterFor(c);
    const TViewport viewport{c.Left, c.Top, Width * c.Scale, Height * c.Scale};
    const int pitch = (viewport.Left + viewport.Width) * c.BytesPerPixel;
    const std::size_t targetBytes =
        static_cast<std::size_t>(pitch) * (viewport.Top + viewport.Height);
    std::mt19937 random(99);
    std::vector<std::uint16_t> frame = RandomFrame(random);
    std::vector<std::uint8_t> target(targetBytes, 0x5A);
    converter.Convert(frame.data(), Width, Height, viewport, target.data(), pitch);
    std::vector<std::uint16_t> previous = frame;
    std::vector<std::uint8_t> known(Height, 1);
    struct TStep {
        const char* Title;
        TRowBand Redrawn;
        bool ChangeRows; // the frame differs from the last one in rows 10..19 and 150..159
        std::vector<std::pair<int, int>> Changed;
    };
    const TStep steps[] = {
        {"the backdrop's rows redrawn", {0, 99}, true, {{0, 99}, {150, 159}}},
        {"again, nothing else changed", {0, 99}, false, {{0, 99}}},
        {"no hint: the unknown rows put in whole", {0, -1}, false, {{0, 99}}},
        {"no hint, all rows known: nothing changed", {0, -1}, false, {}},
        {"no hint, rows changed", {0, -1}, true, {{10, 19}, {150, 159}}},
        {"a band down to the last row",
         {200, Height - 1},
         true,
         {{10, 19}, {150, 159}, {200, Height - 1}}},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Title);
        if (step.ChangeRows) {
            for (const int first : {10, 150}) {
                for (int x = 0; x < Width; x += 7) {
                    for (int y = first; y < first + 10; ++y) {
                        frame[At(x, y)] = static_cast<std::uint16_t>(frame[At(x, y)] + 1);
                    }
                }
            }
        }
        std::vector<TRowBand> changed{{-5, -5}};
        converter.ConvertChanged(frame.data(), previous.data(), known.data(),
                                 TFrameHints{.Redrawn = step.Redrawn}, Width, Height, viewport,
                                 target.data(), pitch, changed);
        std::vector<std::uint8_t> expected(targetBytes, 0x5A);
        converter.Convert(frame.data(), Width, Height, viewport, expected.data(), pitch);
        EXPECT_TRUE(target == expected);
        std::vector<std::pair<int, int>> bands;
        for (const TRowBand& band : changed) {
            bands.emplace_back(band.First, band.Last);
        }
        EXPECT_EQ(bands, step.Changed);
        for (int y = 0; y < Height; ++y) {
            EXPECT_EQ(known[y] == 0, step.Redrawn.Contains(y)) << "row " << y;
            if (known[y] != 0) {
                EXPECT_EQ(std::memcmp(&previous[At(0, y)], &frame[At(0, y)], Width * 2), 0)
                    << "row " << y;
            }
        }
    }
}

const TChangedCase ChangedCases[] = {
    {"XrgbComputed_OneToOne", 4, true, 1, 0, 0}, {"XrgbComputed_Twice", 4, true, 2, 3, 1},
    {"LookedUp32_OneToOne", 4, false, 1, 5, 2},  {"LookedUp32_Thrice", 4, false, 3, 1, 4},
    {"LookedUp16_OneToOne", 2, false, 1, 3, 3},  {"LookedUp16_Twice", 2, false, 2, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Formats, FrameConverterChangedTest, ::testing::ValuesIn(ChangedCases),
                         [](const auto& info) { return std::string(info.param.Title); });

TEST(FrameConverter, ConvertsNothingWhereItCannot) {
    TFrameConverter converter;
    std::vector<std::uint16_t> frame(16, 1);
    std::vector<std::uint16_t> previous(16, 0);
    std::vector<TRowBand> changed{{0, 0}};
    std::vector<std::uint32_t> target(16, 7);
    converter.ConvertChanged(frame.data(), previous.data(), 4, 4, {0, 0, 4, 4}, target.data(), 16,
                             changed);
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(previous[0], 0);
    EXPECT_EQ(target[0], 7U);
}

TEST(FrameConverter, MergesBandsOfRowsCloseTogether) {
    struct TMergeCase {
        std::vector<std::pair<int, int>> Bands;
        int MinGap;
        int MaxBands;
        std::vector<std::pair<int, int>> Merged;
    };
    const TMergeCase cases[] = {
        {{}, 16, 4, {}},
        {{{3, 3}}, 16, 4, {{3, 3}}},
        // Gaps of 15 rows join, gaps of 16 do not.
        {{{0, 9}, {25, 30}, {47, 50}}, 16, 4, {{0, 30}, {47, 50}}},
        // Too many bands: the closest join first.
        {{{0, 0}, {100, 100}, {130, 130}, {300, 300}, {500, 500}, {520, 520}},
         16,
         4,
         {{0, 0}, {100, 130}, {300, 300}, {500, 520}}},
        {{{0, 0}, {100, 100}, {300, 300}}, 0, 1, {{0, 300}}},
    };
    for (const TMergeCase& c : cases) {
        std::vector<TRowBand> bands;
        for (const auto& [first, last] : c.Bands) {
            bands.push_back({first, last});
        }
        MergeRowBands(bands, c.MinGap, c.MaxBands);
        std::vector<std::pair<int, int>> merged;
        for (const TRowBand& band : bands) {
            merged.emplace_back(band.First, band.Last);
        }
        EXPECT_EQ(merged, c.Merged);
    }
}

} // namespace
} // namespace mapedit::testing
