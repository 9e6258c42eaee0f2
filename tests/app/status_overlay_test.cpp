// Tests of the status overlay: the lines a tick writes over the tool panel, where and in which
// order, and that they land in the back buffer as fuchsia ink on a clear background.
#include "app/status_overlay.h"
#include "draw/overlay_font.h"
#include "editor_harness.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Sections: helpers - the lines of a tick - the frame rate - ink on the back buffer

namespace mapedit::testing {
namespace {

// ---------------------------------------------------------------------------------------------
// Helpers

constexpr std::uint16_t Fuchsia565 = ToRgb565(255, 0, 255);

// The lines of a tick right after start-up, with the lines at the given y replaced, and one
// " Active: " line for each tab named in `active`.
std::vector<TTextOut> Lines(const std::map<int, std::string>& changes = {},
                            const std::vector<std::string>& active = {"But1"}) {
    std::vector<TTextOut> lines = {
        {10, 650, " FPS: 0"},
        {10, 660, " Mouse x,y: 0 0"},
        {10, 670, " PosX, posY: 1 1"},
        {10, 680, " Button N: 0"},
        {10, 710, " DXTimer.Interval: 50"},
        {10, 720, " ScrMap: 0"},
        {10, 730, " PositonCur.Paste: 1"},
        {10, 740, " ScrollMapX: 0"},
        {10, 750, " ScrollMapY: 0"},
        {10, 690, " MouseDown: false"},
    };
    for (TTextOut& line : lines) {
        if (const auto change = changes.find(line.Y); change != changes.end()) {
            line.Text = change->second;
        }
    }
    for (const std::string& tab : active) {
        lines.push_back({10, 700, " Active: " + tab});
    }
    return lines;
}

// The lines the next tick writes.
std::vector<TTextOut> NextTickLines(TEditorHarness& editor) {
    std::vector<TTextOut> log;
    editor.F().OverlayLog = &log;
    editor.Tick();
    editor.F().OverlayLog = nullptr;
    return log;
}

std::string Describe(const std::vector<TTextOut>& lines) {
    std::string out;
    for (const TTextOut& line : lines) {
        out += "\n  (" + std::to_string(line.X) + ", " + std::to_string(line.Y) + ") \"" +
               line.Text + "\"";
    }
    return out;
}

// Checks that `text` written at (x, y) in the overlay face put `ink` on each of its glyphs' ink
// pixels inside the screen, and, if `background` is given, left every other pixel of the text's
// cells at that value. The face is proportional: a glyph is drawn from its first inked column,
// and the pen moves on by the glyph's own advance. Returns the number of ink pixels checked.
int ExpectText(const TBackBuffer& buffer, int x, int y, std::string_view text, std::uint16_t ink,
               std::optional<std::uint16_t> background = std::nullopt) {
    int inked = 0;
    int pen = x;
    for (const char c : text) {
        const std::uint8_t* rows = OverlayGlyph(c);
        const int first = OverlayGlyphFirstColumn(c);
        const int advance = OverlayCharAdvance(c);
        for (int row = 0; row < OverlayGlyphHeight; ++row) {
            for (int offset = 0; offset < advance; ++offset) {
                const int px = pen + offset;
                const int py = y + row;
                if (px < 0 || px >= ScreenWidth || py < 0 || py >= ScreenHeight) {
                    continue;
                }
                const int column = first + offset;
                const bool hasInk = column < OverlayGlyphWidth && ((rows[row] >> (4 - column)) & 1);
                if (hasInk) {
                    EXPECT_EQ(buffer.At(px, py), ink) << "'" << c << "' at " << px << ", " << py;
                    ++inked;
                } else if (background) {
                    EXPECT_EQ(buffer.At(px, py), *background)
                        << "beside '" << c << "' at " << px << ", " << py;
                }
            }
        }
        pen += advance;
    }
    return inked;
}

// ---------------------------------------------------------------------------------------------
// The lines of a tick

struct TOverlayCase {
    const char* Name;
    std::function<void(TEditorHarness&)> Setup;
    std::vector<TTextOut> Expected;
};

std::ostream& operator<<(std::ostream& out, const TOverlayCase& c) {
    return out << c.Name;
}

const TOverlayCase OverlayCases[] = {
    {"AfterStart", [](TEditorHarness&) {}, Lines()},
    {"Tab3HeldDown",
     [](TEditorHarness& e) {
         e.MoveMouse(144, 720);
         e.Tick();
         e.PressMouse(144, 720);
     },
     Lines({{660, " Mouse x,y: 144 720"}, {680, " Button N: 3"}, {690, " MouseDown: true"}},
           {"But3"})},
    {"Tab3Clicked", [](TEditorHarness& e) { e.ClickPanel(144, 720); },
     Lines({{660, " Mouse x,y: 144 720"}, {680, " Button N: 3"}}, {"But3"})},
    {"Tab4Clicked", [](TEditorHarness& e) { e.ClickPanel(150, 760, TMouseButton::Middle); },
     Lines({{660, " Mouse x,y: 150 760"}, {680, " Button N: 4"}}, {"But4"})},
    {"ReleasedWithAnotherButtonOffTheScreen",
     [](TEditorHarness& e) {
         e.MoveMouse(500, 300);
         e.PressMouse(500, 300, TMouseButton::Right);
         e.ReleaseMouse(2000, -20, TMouseButton::Middle);
     },
     Lines({{660, " Mouse x,y: 500 300"}})},
    {"CodeChosenOnTab2",
     [](TEditorHarness& e) {
         e.ClickPanel(144, 688);
         e.ClickPanel(690, 673);
     },
     Lines({{660, " Mouse x,y: 690 673"}, {680, " Button N: 12"}, {730, " PositonCur.Paste: 30"}},
           {"But2"})},
    {"NegativeMousePosition", [](TEditorHarness& e) { e.MoveMouse(-5, -7); },
     Lines({{660, " Mouse x,y: -5 -7"}})},
    {"CursorMovedAndABrickPlaced",
     [](TEditorHarness& e) {
         e.Hold(StateBit(isRight), 4);
         e.Hold(StateBit(isDown), 2);
         e.Hold(StateBit(isButton1));
     },
     Lines({{670, " PosX, posY: 5 3"}, {720, " ScrMap: 1"}})},
    {"CellCodeAboveTheSigned16BitRange", [](TEditorHarness& e) { e.Map().PutCode(1, 1, 40000); },
     Lines({{720, " ScrMap: 40000"}})},
    {"HighestCellCode", [](TEditorHarness& e) { e.Map().PutCode(1, 1, 65535); },
     Lines({{720, " ScrMap: 65535"}})},
    {"NoActiveTab", [](TEditorHarness& e) { e.F().But1()->Active = 0; }, Lines({}, {})},
    {"TwoActiveTabsInTabOrder",
     [](TEditorHarness& e) {
         e.F().But1()->Active = 0;
         e.F().But4()->Active = 1;
         e.F().But2()->Active = 1;
     },
     Lines({}, {"But2", "But4"})},
};

class StatusOverlayLinesTest : public ::testing::TestWithParam<TOverlayCase> {};

TEST_P(StatusOverlayLinesTest, WritesItsLinesInOrderAtTheirPlaces) {
    const TOverlayCase& c = GetParam();
    TEditorHarness editor;
    c.Setup(editor);
    const std::vector<TTextOut> lines = NextTickLines(editor);
    EXPECT_EQ(lines, c.Expected) << "written:" << Describe(lines)
                                 << "\nexpected:" << Describe(c.Expected);
}

INSTANTIATE_TEST_SUITE_P(States, StatusOverlayLinesTest, ::testing::ValuesIn(OverlayCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The scroll lines show the view's offsets, each on its own axis.
TEST(StatusOverlayTest, ShowsTheScrollOffsetsOfALargerMap) {
    TEditorHarness editor;
    editor.MenuCommand(7); // a new 64 x 40 map
    editor.Hold(StateBit(isRight), 40);
    editor.Hold(StateBit(isDown), 25);
    const TMapState& map = editor.Map();
    const std::vector<TTextOut> lines = NextTickLines(editor);
    ASSERT_GT(map.ScrollMapX, 0);
    ASSERT_GT(map.ScrollMapY, 0);
    ASSERT_NE(map.ScrollMapX, map.ScrollMapY);
    ASSERT_EQ(lines.size(), 11u) << Describe(lines);
    const TPositionCur& cursor = editor.Cursor();
    EXPECT_EQ(lines[2].Text,
              " PosX, posY: " + std::to_string(cursor.PosX) + " " + std::to_string(cursor.PosY));
    EXPECT_EQ(lines[7].Text, " ScrollMapX: " + std::to_string(map.ScrollMapX));
    EXPECT_EQ(lines[8].Text, " ScrollMapY: " + std::to_string(map.ScrollMapY));
}

// ---------------------------------------------------------------------------------------------
// The frame rate

// Runs the frame timer as the message loop does, one look at the clock every 10 ms, and
// returns the FPS line of every tick that ran, by the time it ran at.
std::map<int, std::string> FpsLines(TEditorHarness& editor, int untilMs) {
    std::map<int, std::string> fps;
    std::vector<TTextOut> log;
    editor.F().OverlayLog = &log;
    for (int now = 0; now <= untilMs; now += 10) {
        if (const int lag = editor.F().DXTimer.Poll(static_cast<std::uint64_t>(now), true)) {
            log.clear();
            editor.F().DXTimerTimer(lag);
            EXPECT_FALSE(log.empty()) << "tick at " << now << " ms";
            if (!log.empty()) {
                fps[now] = log.front().Text;
            }
        }
    }
    editor.F().OverlayLog = nullptr;
    return fps;
}

TEST(StatusOverlayTest, ShowsNoFrameRateInTheFirstSecondAndTwentyAfterwards) {
    TEditorHarness editor;
    const std::map<int, std::string> fps = FpsLines(editor, 2500);
    ASSERT_EQ(fps.size(), 51u);
    for (const auto& [ms, text] : fps) {
        if (ms < 1000) {
            EXPECT_EQ(text, " FPS: 0") << "tick at " << ms << " ms";
        }
    }
    EXPECT_EQ(fps.at(2500), " FPS: 20");
}

// ---------------------------------------------------------------------------------------------
// Ink on the back buffer

TEST(StatusOverlayTest, WritesFuchsiaTextIntoTheBackBufferAtTheLinesPlaces) {
    TEditorHarness editor;
    editor.ClickPanel(144, 720);
    editor.Tick();
    const TBackBuffer& buffer = editor.F().BackBuffer();
    EXPECT_GT(ExpectText(buffer, 10, 650, " FPS: 0", Fuchsia565), 0);
    EXPECT_GT(ExpectText(buffer, 10, 680, " Button N: 3", Fuchsia565), 0);
    EXPECT_GT(ExpectText(buffer, 10, 700, " Active: But3", Fuchsia565), 0);
}

// Text output draws the glyphs' ink only: the pixels between them keep what was there.
TEST(StatusOverlayTest, TextOutDrawsOnlyInkOnAClearBackground) {
    struct TCase {
        int X;
        int Y;
        const char* Text;
    };
    const TCase cases[] = {
        {100, 200, " Mouse x,y: -5 65535"},
        {1010, 762, "WMgy"}, // clipped at the right and the bottom
        {-8, -4, "Mg|"},     // clipped at the left and the top
    };
    constexpr std::uint16_t background = 0x1234;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        TBackBuffer buffer;
        buffer.Fill(background);
        std::vector<TTextOut> log;
        TCanvas canvas(buffer);
        canvas.FontColor = clFuchsia;
        canvas.Log = &log;
        canvas.TextOut(c.X, c.Y, c.Text);
        EXPECT_EQ(log, (std::vector<TTextOut>{{c.X, c.Y, c.Text}}));
        const int inked = ExpectText(buffer, c.X, c.Y, c.Text, Fuchsia565, background);
        EXPECT_GT(inked, 0);
        // Nothing outside the text's cells is touched.
        int changed = 0;
        for (int y = 0; y < ScreenHeight; ++y) {
            for (int x = 0; x < ScreenWidth; ++x) {
                changed += buffer.At(x, y) != background ? 1 : 0;
            }
        }
        EXPECT_EQ(changed, inked);
    }
}

TEST(StatusOverlayTest, WriteStatusOverlayShowsTheValuesItIsGiven) {
    TBackBuffer buffer;
    std::vector<TTextOut> log;
    TCanvas canvas(buffer);
    canvas.Log = &log;
    TStatusValues values;
    values.TicksPerSecond = 19;
    values.MouseX = 1023;
    values.MouseY = -1;
    values.PosX = 128;
    values.PosY = 80;
    values.ButtonN = 26;
    values.Interval = 50;
    values.CellCode = 65535;
    values.Paste = "66";
    values.ScrollMapX = 96;
    values.ScrollMapY = 60;
    values.MouseDown = true;
    values.Active = {0, 0, 1, 0};
    WriteStatusOverlay(canvas, values);
    const std::vector<TTextOut> expected = {
        {10, 650, " FPS: 19"},
        {10, 660, " Mouse x,y: 1023 -1"},
        {10, 670, " PosX, posY: 128 80"},
        {10, 680, " Button N: 26"},
        {10, 710, " DXTimer.Interval: 50"},
        {10, 720, " ScrMap: 65535"},
        {10, 730, " PositonCur.Paste: 66"},
        {10, 740, " ScrollMapX: 96"},
        {10, 750, " ScrollMapY: 60"},
        {10, 690, " MouseDown: true"},
        {10, 700, " Active: But3"},
    };
    EXPECT_EQ(log, expected) << "written:" << Describe(log);
    EXPECT_GT(ExpectText(buffer, 10, 660, " Mouse x,y: 1023 -1", Fuchsia565), 0);
}

} // namespace
} // namespace mapedit::testing
