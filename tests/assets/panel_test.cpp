// The tool panel picture against the screen layout: its frames sit exactly where the
// scene puts the tab buttons, the palette slots and the preview, and the status text
// written over its left part stays legible.
#include "asset_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace AssetFiles;

namespace {

const Picture& Panel() {
    return PictureOf(Find("DXImageCursor", "PanelEdit"));
}

// An area sunk into the panel: a plain well, every pixel of the ring around it different
// from the well. Describes the first fault, or "".
std::string WellFault(const Picture& p, int left, int top, int width, int height) {
    const Rgb well = p.At(left, top);
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            if (!(p.At(x, y) == well))
                return "well not plain at " + std::to_string(x) + "," + std::to_string(y);
    for (int x = left - 1; x <= left + width; ++x)
        for (int y : {top - 1, top + height})
            if (y >= 0 && y < p.Height && p.At(x, y) == well)
                return "no frame at " + std::to_string(x) + "," + std::to_string(y);
    for (int y = top - 1; y <= top + height; ++y)
        for (int x : {left - 1, left + width})
            if (y >= 0 && y < p.Height && p.At(x, y) == well)
                return "no frame at " + std::to_string(x) + "," + std::to_string(y);
    return {};
}

double Luminance(Rgb c) {
    auto channel = [](std::uint8_t v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.R) + 0.7152 * channel(c.G) + 0.0722 * channel(c.B);
}

TEST(Panel, FramesEveryPaletteSlot) {
    // Slots are 34 x 42 at x 224 + 64k, panel rows 16 and 80 (screen 656 and 720).
    for (int row = 0; row < 2; ++row)
        for (int k = 0; k < 11; ++k)
            EXPECT_EQ(WellFault(Panel(), 224 + 64 * k, 16 + 64 * row, 34, 42), "")
                << "slot " << row * 11 + k + 1;
}

TEST(Panel, FramesThePreviewWindow) {
    // The preview stands at screen (940, 685), panel (940, 45).
    EXPECT_EQ(WellFault(Panel(), 940, 45, 32, 32), "");
}

TEST(Panel, FramesTheTabColumn) {
    // The four tab buttons fill x 128..159 over the panel's full height.
    const Picture& p = Panel();
    const Rgb column = p.At(128, 0);
    for (int y = 0; y < 128; ++y) {
        for (int x = 128; x < 160; ++x)
            ASSERT_EQ(p.At(x, y), column) << x << "," << y;
        EXPECT_FALSE(p.At(127, y) == column) << y;
        EXPECT_FALSE(p.At(160, y) == column) << y;
    }
}

TEST(Panel, StatusFieldHoldsTheLongestLine) {
    // The overlay's lines start at x 10 and the longest ends by x 124: the dark field runs
    // plain from x 2 to 125 over the panel's height but for its frame, and the frame's right
    // edge (x 126..127) closes it off before the tab column at x 128.
    const Picture& p = Panel();
    const Rgb field = p.At(2, 4);
    for (int y = 4; y < 124; ++y) {
        for (int x = 2; x <= 125; ++x)
            ASSERT_EQ(p.At(x, y), field) << x << "," << y;
        for (int x : {126, 127})
            ASSERT_FALSE(p.At(x, y) == field) << x << "," << y;
    }
}

TEST(Panel, StatusTextStaysLegible) {
    // The overlay writes fuchsia text at x 10, screen y 650..757 (panel 10..117), ending by
    // x 124. Against every pixel it may land on, fuchsia keeps a contrast ratio of at least
    // 4.5 : 1.
    const Picture& p = Panel();
    const double text = Luminance({255, 0, 255});
    for (int y = 10; y < 120; ++y)
        for (int x = 8; x <= 125; ++x) {
            const double ground = Luminance(p.At(x, y));
            ASSERT_GE((text + 0.05) / (ground + 0.05), 4.5) << x << "," << y;
        }
}

TEST(Panel, WellFaultFindsAMisplacedFrame) {
    // A 6 x 6 fixture: a 2 x 2 well at (2, 2) framed by a ring; shifted by one it fails.
    const Rgb F{200, 200, 200};
    const Rgb W{10, 10, 10};
    Picture p{6, 6, std::vector<Rgb>(36, F)};
    for (int y = 2; y < 4; ++y)
        for (int x = 2; x < 4; ++x)
            p.Pixels[static_cast<size_t>(y * 6 + x)] = W;
    EXPECT_EQ(WellFault(p, 2, 2, 2, 2), "");
    EXPECT_NE(WellFault(p, 3, 2, 2, 2), "");
    EXPECT_NE(WellFault(p, 2, 2, 1, 2), "");
}

} // namespace
