// Tests for the status overlay's bitmap face.
#include "draw/overlay_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace mapedit {
namespace {

// Rows 0 to 6 stand on or above the baseline; rows from 7 on belong to descenders.
constexpr int BaselineRows = 7;

// Both row numbers are inclusive, hence the + 1 for the end pointer, and lastRow must stay below
// OverlayGlyphHeight.
bool HasInk(const std::uint8_t* glyph, int firstRow, int lastRow) {
    return std::any_of(glyph + firstRow, glyph + lastRow + 1,
                       [](std::uint8_t row) { return row != 0; });
}

// Gives the number as well as the character, since control codes and high bytes don't print
// readably.
std::string Name(int code) {
    return "char code " + std::to_string(code) + " '" + std::string(1, static_cast<char>(code)) +
           "'";
}

TEST(OverlayFontTest, EveryGlyphStaysInsideItsCellAndOnlySpaceIsBlank) {
    // The counter is an int because a char can't reach 256 and the loop would not end.
    for (int code = 0; code < 256; ++code) {
        const std::uint8_t* glyph = OverlayGlyph(static_cast<char>(code));
        ASSERT_NE(glyph, nullptr) << Name(code);
        for (int row = 0; row < OverlayGlyphHeight; ++row) {
            // A glyph is five columns wide, held in bits 0 to 4, so a higher bit would be ink
            // outside the cell.
            EXPECT_EQ(glyph[row] & ~0x1Fu, 0u) << Name(code) << " row " << row;
        }
        EXPECT_EQ(HasInk(glyph, 0, OverlayGlyphHeight - 1), code != ' ') << Name(code);
    }
}

TEST(OverlayFontTest, PrintableGlyphsAreAllDistinct) {
    for (int a = 32; a <= 126; ++a) {
        // Starting at a + 1 compares each pair once and keeps a glyph from being compared with
        // itself.
        for (int b = a + 1; b <= 126; ++b) {
            EXPECT_FALSE(std::equal(OverlayGlyph(static_cast<char>(a)),
                                    OverlayGlyph(static_cast<char>(a)) + OverlayGlyphHeight,
                                    OverlayGlyph(static_cast<char>(b))))
                << Name(a) << " looks like " << Name(b);
        }
    }
}

TEST(OverlayFontTest, RowsRunLeftToRightFromBitFour) {
    // A mirrored or flipped table would still pass the other checks, so pin the orientation.
    const std::uint8_t* el = OverlayGlyph('L');
    for (int row = 0; row < BaselineRows - 1; ++row) {
        EXPECT_EQ(el[row], 0b10000) << "row " << row;
    }
    EXPECT_EQ(el[BaselineRows - 1], 0b11111);
    EXPECT_EQ(OverlayGlyph('7')[0], 0b11111);
    EXPECT_EQ(OverlayGlyph('7')[1], 0b00001);
}

TEST(OverlayFontTest, OnlyDescendingGlyphsReachBelowTheBaseline) {
    // Going through a string_view leaves out the literal's closing null, which a loop over the
    // bare literal would also test.
    for (char c : std::string_view("gjpqy,;")) {
        EXPECT_TRUE(HasInk(OverlayGlyph(c), BaselineRows, OverlayGlyphHeight - 1)) << c;
        EXPECT_TRUE(HasInk(OverlayGlyph(c), 0, BaselineRows - 1)) << c;
    }
    for (char c :
         std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefhiklmnorstuvwxz.:!?")) {
        EXPECT_FALSE(HasInk(OverlayGlyph(c), BaselineRows, OverlayGlyphHeight - 1)) << c;
        // Everything here stands on the baseline.
        EXPECT_NE(OverlayGlyph(c)[BaselineRows - 1], 0) << c;
    }
}

TEST(OverlayFontTest, LowercaseHasFiveRowXHeightAndFullAscenders) {
    // With the baseline in row 6, a top in row 2 makes the five rows 2 to 6. The letters i, j and
    // t are in neither list, so their tops are not pinned here.
    for (char c : std::string_view("acegmnopqrsuvwxyz")) {
        EXPECT_FALSE(HasInk(OverlayGlyph(c), 0, 1)) << c;
        EXPECT_NE(OverlayGlyph(c)[2], 0) << c;
    }
    for (char c : std::string_view("bdfhkl")) {
        EXPECT_NE(OverlayGlyph(c)[0], 0) << c;
    }
}

TEST(OverlayFontTest, BytesOutsidePrintableAsciiShareAHollowBox) {
    const std::uint8_t* box = OverlayGlyph('\x01');
    for (char c : {'\0', '\t', '\n', '\x1f', '\x7f', '\x80', '\xe9', '\xff'}) {
        // This compares pointers, not rows: these bytes must return the very same glyph storage.
        EXPECT_EQ(OverlayGlyph(c), box) << static_cast<int>(static_cast<unsigned char>(c));
    }
    EXPECT_EQ(box[0], 0b11111);
    EXPECT_EQ(box[BaselineRows - 1], 0b11111);
    for (int row = 1; row < BaselineRows - 1; ++row) {
        EXPECT_EQ(box[row], 0b10001) << "row " << row;
    }
    for (int code = 32; code <= 126; ++code) {
        EXPECT_FALSE(
            std::equal(box, box + OverlayGlyphHeight, OverlayGlyph(static_cast<char>(code))))
            << Name(code);
    }
}

TEST(OverlayFontTest, TextIsSpacedByInkedColumns) {
    struct Case {
        std::string_view text;
        int width;
    };
    // Full-width glyphs advance 6, a space 3, narrow punctuation by its ink plus one.
    for (const Case& c : {Case{"", 0}, Case{"W", 6}, Case{" ", 3}, Case{"WW W", 21},
                          Case{"\xff\x01", 12}, Case{std::string_view("W\0W", 3), 18}}) {
        // "WW W" is 6 + 6 + 3 + 6 = 21. The case with a null inside passes its length, 3, or the
        // text would end after the first W; the null is then drawn as a box 6 wide.
        EXPECT_EQ(OverlayTextWidth(c.text), c.width) << c.text;
    }
    EXPECT_LT(OverlayCharAdvance('.'), OverlayCharAdvance('W'));
    EXPECT_LT(OverlayCharAdvance('i'), OverlayCharAdvance('m'));
}

TEST(OverlayFontTest, EveryStatusLineFitsTheTextField) {
    // The dark field under the status text ends before the tab column at x 128; lines start
    // at x 10. These are the widest values each line can show.
    for (const std::string_view line :
         {" Mouse x,y: -1023 -767", " PosX, posY: 128 80", " DXTimer.Interval: 50",
          " PositonCur.Paste: 66", " ScrMap: 65535", " MouseDown: false"}) {
        // This leaves 114 pixels for the text. The mouse line has 22 characters, which at 6 each
        // would need 132, so it fits only through its narrower spaces and punctuation.
        EXPECT_LE(10 + OverlayTextWidth(line), 124) << line;
    }
}

} // namespace
} // namespace mapedit
