// Tests for converting the back buffer into a window's pixels without SDL: the computed path for
// 32-bit XRGB must give exactly the table's pixels, and is taken only when the table is the one
// it computes.
#include "platform/frame_converter.h"

#include <gtest/gtest.h>

#include <cstdint>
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

} // namespace
} // namespace mapedit::testing
