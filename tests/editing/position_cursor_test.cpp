/*
 * Checks how held directions move the cursor's cell, its sprite and the view, on maps larger than,
 * equal to and smaller than the 32 x 20 cell view. Tests set the map size with NewMap, hold one or
 * more steps, and compare the result with worked numbers and with the relation between cell,
 * scroll and pixels in ExpectCursorOnItsCell. Others overwrite the fields directly to see what a
 * tick corrects, or put objects on the map and check that they shift against the scroll. Small
 * maps are checked after each tick instead of only at the end.
 */
#include "editor_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace mapedit::testing {
namespace {

// A new empty map of one of the editor's three sizes, from the menu; any other size is set
// directly, as a map file can bring it.
void NewMap(TEditorHarness& editor, int width, int height) {
    if (width == 64 && height == 40) {
        editor.MenuCommand(7);
    } else if (width == 128 && height == 80) {
        editor.MenuCommand(8);
    } else if (width == 32 && height == 20) {
        editor.MenuCommand(3);
    } else {
        // Only the size changes here; cells, cursor and scroll keep their values, so the map is
        // new and empty only if the harness is fresh.
        editor.Map().MapWidth = width;
        editor.Map().MapHeight = height;
    }
    // Guards the menu numbers above: a button that made another size would otherwise spoil the
    // expected positions in confusing ways.
    ASSERT_EQ(editor.Map().MapWidth, width);
    ASSERT_EQ(editor.Map().MapHeight, height);
}

// These tests look at the map, not the screen: leaving the drawing out keeps their hundreds of
// ticks quick.
void SkipDrawing(TEditorHarness& editor) {
    editor.F().DXSpriteEngine.SurfaceReady = false;
}

struct TStep {
    // States held together for the given number of ticks. Steps in a list follow one another, each
    // starting where the last one ended.
    TInputStates States;
    int Ticks;
};

// The cursor sprite stands on its cell's screen position, and the scratch cell is its cell.
void ExpectCursorOnItsCell(TEditorHarness& editor) {
    const TPositionCur& cursor = editor.Cursor();
    const TMapState& map = editor.Map();
    // Cells count from 1 and the scroll from 0: cell 33 in a view scrolled by 1 stands at (33 - 1
    // - 1) * 32 = 992.
    EXPECT_EQ(cursor.X, (cursor.PosX - 1 - map.ScrollMapX) * 32);
    EXPECT_EQ(cursor.Y, (cursor.PosY - 1 - map.ScrollMapY) * 32);
    // The scratch cell leaves out the scroll, so for the same cell it is 1024.
    EXPECT_EQ(map.CellPixelX, (cursor.PosX - 1) * 32);
    EXPECT_EQ(map.CellPixelY, (cursor.PosY - 1) * 32);
}

// --- moving and edge scrolling ---

struct TWalkCase {
    const char* Name;
    int Width;
    int Height;
    std::vector<TStep> Steps;
    // Expected end state: the cell counted from 1, the scroll in whole cells counted from 0.
    int PosX;
    int PosY;
    int ScrollMapX;
    int ScrollMapY;
};

void PrintTo(const TWalkCase& k, std::ostream* os) {
    *os << k.Name;
}

// From column 1, n ticks right lead to column n + 1, and past column 32 the scroll is the column
// less 32: 126 ticks give 127 and 95. On the way back the cursor first crosses the view, so 31
// ticks left from column 128 give 97 with the scroll still 96, and the 32nd scrolls to 95. Rows
// work the same with 20 in place of 32. Several cases differ by one tick to pin down where
// scrolling starts.
const TWalkCase WalkCases[] = {
    {"SmallestMapRightStopsAtTheLastColumn", 32, 20, {{Right, 100}}, 32, 1, 0, 0},
    {"SmallestMapDownStopsAtTheLastRow", 32, 20, {{Down, 100}}, 1, 20, 0, 0},
    {"SmallestMapNeverScrolls", 32, 20, {{Right | Down, 100}, {Left | Up, 10}}, 22, 10, 0, 0},
    {"RightWalksTheViewFirst", 128, 80, {{Right, 31}}, 32, 1, 0, 0},
    {"RightThenScrollsOneColumnPerTick", 128, 80, {{Right, 32}}, 33, 1, 1, 0},
    {"RightOneTickShortOfTheLastColumn", 128, 80, {{Right, 126}}, 127, 1, 95, 0},
    {"RightReachesTheLastColumn", 128, 80, {{Right, 127}}, 128, 1, 96, 0},
    {"RightPushedPastTheLastColumn", 128, 80, {{Right, 300}}, 128, 1, 96, 0},
    {"DownWalksTheViewFirst", 128, 80, {{Down, 19}}, 1, 20, 0, 0},
    {"DownThenScrollsOneRowPerTick", 128, 80, {{Down, 20}}, 1, 21, 0, 1},
    {"DownReachesTheLastRow", 128, 80, {{Down, 79}}, 1, 80, 0, 60},
    {"DownPushedPastTheLastRow", 128, 80, {{Down, 200}}, 1, 80, 0, 60},
    {"LeftWalksBackAcrossTheView", 128, 80, {{Right, 300}, {Left, 31}}, 97, 1, 96, 0},
    {"LeftThenScrollsBack", 128, 80, {{Right, 300}, {Left, 32}}, 96, 1, 95, 0},
    {"LeftBackToTheFirstColumn", 128, 80, {{Right, 300}, {Left, 300}}, 1, 1, 0, 0},
    {"UpBackToTheFirstRow", 128, 80, {{Down, 200}, {Up, 19}, {Up, 200}}, 1, 1, 0, 0},
    {"UpThenScrollsBack", 128, 80, {{Down, 200}, {Up, 20}}, 1, 60, 0, 59},
    {"MiddleMapEndsOnItsLastCell", 64, 40, {{Right | Down, 200}}, 64, 40, 32, 20},
    {"LeftAtTheFirstColumnDoesNothing", 128, 80, {{Left, 5}}, 1, 1, 0, 0},
    {"UpAtTheFirstRowDoesNothing", 128, 80, {{Up, 5}}, 1, 1, 0, 0},
    {"LeftAndRightCancel", 128, 80, {{Right, 40}, {Left | Right, 10}}, 41, 1, 9, 0},
    {"UpAndDownCancel", 128, 80, {{Down, 25}, {Up | Down, 10}}, 1, 26, 0, 6},
    {"AllFourCancel", 128, 80, {{Right | Down, 3}, {Left | Right | Up | Down, 10}}, 4, 4, 0, 0},
    {"RightAndDownMoveDiagonally", 128, 80, {{Right | Down, 3}}, 4, 4, 0, 0},
    {"LeftAndDownMoveDiagonally", 128, 80, {{Right, 5}, {Left | Down, 2}}, 4, 3, 0, 0},
    {"DiagonalScrollsBothWays", 128, 80, {{Right | Down, 40}}, 41, 41, 9, 21},
    {"DiagonalToTheBottomRightCorner", 128, 80, {{Right | Down, 300}}, 128, 80, 96, 60},
    {"DiagonalBackToTheTopLeftCorner",
     128,
     80,
     {{Right | Down, 300}, {Left | Up, 300}},
     1,
     1,
     0,
     0},
};

class CursorWalkTest : public ::testing::TestWithParam<TWalkCase> {};

TEST_P(CursorWalkTest, EndsOnTheExpectedCellAndView) {
    const TWalkCase& k = GetParam();
    TEditorHarness editor;
    NewMap(editor, k.Width, k.Height);
    SkipDrawing(editor);
    for (const TStep& step : k.Steps) {
        editor.Hold(step.States, step.Ticks);
    }
    EXPECT_EQ(editor.Cursor().PosX, k.PosX);
    EXPECT_EQ(editor.Cursor().PosY, k.PosY);
    EXPECT_EQ(editor.Map().ScrollMapX, k.ScrollMapX);
    EXPECT_EQ(editor.Map().ScrollMapY, k.ScrollMapY);
    // The table holds no pixel positions; this derives them from the cell and scroll just checked.
    ExpectCursorOnItsCell(editor);
}

// The names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Maps, CursorWalkTest, ::testing::ValuesIn(WalkCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(PositionCursor, NothingHeldChangesNothingButTheScratchCell) {
    TEditorHarness editor;
    NewMap(editor, 128, 80);
    // Ends on cell (51, 51), scrolled by 51 - 32 = 19 columns and 51 - 20 = 31 rows.
    editor.Hold(Right | Down, 50);
    // Values that no cell can give: finding 1600 afterwards shows that idle ticks rewrite the
    // scratch cell too.
    editor.Map().CellPixelX = -1;
    editor.Map().CellPixelY = -1;
    editor.Tick(3);
    EXPECT_EQ(editor.Cursor().PosX, 51);
    EXPECT_EQ(editor.Cursor().PosY, 51);
    EXPECT_EQ(editor.Cursor().X, 992);
    EXPECT_EQ(editor.Cursor().Y, 608);
    EXPECT_EQ(editor.Map().ScrollMapX, 19);
    EXPECT_EQ(editor.Map().ScrollMapY, 31);
    EXPECT_EQ(editor.Map().CellPixelX, 50 * 32);
    EXPECT_EQ(editor.Map().CellPixelY, 50 * 32);
}

// The clamps pull the cell and the view back onto the map in every tick, keys held or not, and
// leave the cursor sprite where it is.
TEST(PositionCursor, ClampsRunInEveryTick) {
    const struct {
        int PosX, PosY, ScrollMapX, ScrollMapY;
        int ClampedPosX, ClampedPosY, ClampedScrollMapX, ClampedScrollMapY;
    } cases[] = {
        {0, 5, 4, 4, 1, 5, 4, 4},   {65, 5, 4, 4, 64, 5, 4, 4}, {5, 0, 4, 4, 5, 1, 4, 4},
        {5, 41, 4, 4, 5, 40, 4, 4}, {5, 5, -3, 4, 5, 5, 0, 4},  {5, 5, 33, 4, 5, 5, 32, 4},
        {5, 5, 4, -1, 5, 5, 4, 0},  {5, 5, 4, 21, 5, 5, 4, 20}, {-9, 99, 99, -9, 1, 40, 32, 0},
    };
    // One harness serves all cases, because each sets the cell, scroll and sprite position again
    // before its tick.
    TEditorHarness editor;
    // On this map cells run to 64 and 40 and the scroll to 64 - 32 = 32 and 40 - 20 = 20; most
    // cases put one value just outside a limit.
    NewMap(editor, 64, 40);
    for (const auto& k : cases) {
        editor.Cursor().PosX = k.PosX;
        editor.Cursor().PosY = k.PosY;
        editor.Map().ScrollMapX = k.ScrollMapX;
        editor.Map().ScrollMapY = k.ScrollMapY;
        // In none of the cases do the clamped cell and scroll lead to 96, 160, so a tick that
        // recomputed the sprite's position would be noticed.
        editor.Cursor().X = 96;
        editor.Cursor().Y = 160;
        editor.Tick();
        SCOPED_TRACE(::testing::Message() << "from " << k.PosX << "," << k.PosY << " scrolled "
                                          << k.ScrollMapX << "," << k.ScrollMapY);
        EXPECT_EQ(editor.Cursor().PosX, k.ClampedPosX);
        EXPECT_EQ(editor.Cursor().PosY, k.ClampedPosY);
        EXPECT_EQ(editor.Map().ScrollMapX, k.ClampedScrollMapX);
        EXPECT_EQ(editor.Map().ScrollMapY, k.ClampedScrollMapY);
        EXPECT_EQ(editor.Cursor().X, 96);
        EXPECT_EQ(editor.Cursor().Y, 160);
    }
}

// --- objects move with the view ---

struct TCell {
    int Column;
    int Row;
};

// The cells lie around the edges of the unscrolled view, whose last cell is (32, 20), and at far
// ends of the maps. A 64 x 40 map takes the first five.
const TCell ObjectCells[] = {{1, 1}, {2, 21}, {32, 20}, {33, 1}, {40, 40}, {64, 80}, {128, 80}};

bool OnTheMap(const TMapState& map, const TCell& cell) {
    return cell.Column <= map.MapWidth && cell.Row <= map.MapHeight;
}

void PutObjects(TMapState& map) {
    for (const TCell& cell : ObjectCells) {
        if (!OnTheMap(map, cell)) {
            continue;
        }
        map.PutCode(cell.Column, cell.Row, 3);
        map.CreateCellObject(cell.Column, cell.Row, "Бетон");
    }
    // Written whatever the map's size; on a 64 x 40 map row 50 lies below the map. Scrolling has
    // to pass over a code without an object.
    map.PutCode(50, 50, 50); // from a map file: no sprite to move
}

TEST(PositionCursor, ObjectsMoveWithTheView) {
    const struct {
        std::vector<TStep> Steps;
        // In the sixth case the walk back from (128, 80) takes 40 ticks left, 31 across the view
        // and 9 scrolling, which leaves 96 - 9 = 87. The 25 up leave 60 - 6 = 54.
        int ScrolledColumns;
        int ScrolledRows;
    } cases[] = {
        {{{Right, 31}, {Down, 19}}, 0, 0},
        {{{Right, 32}}, 1, 0},
        {{{Right, 127}}, 96, 0},
        {{{Down, 79}}, 0, 60},
        {{{Right | Down, 60}}, 29, 41},
        {{{Right | Down, 300}, {Left, 40}, {Up, 25}}, 87, 54},
        {{{Right | Down, 300}, {Left | Up, 300}}, 0, 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(::testing::Message() << "case " << i);
        TEditorHarness editor;
        NewMap(editor, 128, 80);
        SkipDrawing(editor);
        // The objects are created before the view scrolls, so their final positions come from
        // being shifted and not from their creation.
        PutObjects(editor.Map());
        for (const TStep& step : cases[i].Steps) {
            editor.Hold(step.States, step.Ticks);
        }
        // Checked first, because the object positions below are worked out from these numbers.
        ASSERT_EQ(editor.Map().ScrollMapX, cases[i].ScrolledColumns);
        ASSERT_EQ(editor.Map().ScrollMapY, cases[i].ScrolledRows);
        for (const TCell& cell : ObjectCells) {
            const TEditorObject* object = editor.Map().MapObject(cell.Column, cell.Row);
            ASSERT_NE(object, nullptr);
            // Objects outside the view are moved as well: column 1 at scroll 96 stands at -3072.
            EXPECT_EQ(object->X, (cell.Column - 1 - cases[i].ScrolledColumns) * 32)
                << "column " << cell.Column;
            EXPECT_EQ(object->Y, (cell.Row - 1 - cases[i].ScrolledRows) * 32) << "row " << cell.Row;
        }
    }
}

TEST(PositionCursor, PushingTheRightEdgeOfAMiddleMapScrollsOneColumn) {
    TEditorHarness editor;
    NewMap(editor, 64, 40);
    PutObjects(editor.Map());
    editor.Hold(Right, 31);
    ASSERT_EQ(editor.Cursor().PosX, 32);
    ASSERT_EQ(editor.Cursor().X, 992);
    ASSERT_EQ(editor.Map().ScrollMapX, 0);

    // One tick past the view's edge: the cell goes on to 33 while the sprite stays at 992 and the
    // view moves instead.
    editor.Hold(Right);

    EXPECT_EQ(editor.Cursor().PosX, 33);
    EXPECT_EQ(editor.Cursor().X, 992);
    EXPECT_EQ(editor.Map().ScrollMapX, 1);
    for (const TCell& cell : ObjectCells) {
        // Needed because PutObjects left out the cells beyond this map, which therefore have no
        // object to read.
        if (OnTheMap(editor.Map(), cell)) {
            // One for counting from 1 and one for the scrolled column: column 1 goes to -32 and
            // column 33 comes into view at 992.
            EXPECT_EQ(editor.Map().MapObject(cell.Column, cell.Row)->X, (cell.Column - 2) * 32)
                << "column " << cell.Column;
        }
    }
}

// --- maps smaller than the view ---

struct TSmallMapCase {
    const char* Name;
    int Width;
    int Height;
};

void PrintTo(const TSmallMapCase& k, std::ostream* os) {
    *os << k.Name;
}

// Some maps are short on both axes, others on one while the other still scrolls, such as 10 x 40
// with 20 rows of scroll. 31 x 19 is one cell short each way, and 31 x 20 fits the height exactly.
const TSmallMapCase SmallMaps[] = {
    {"TenByFive", 10, 5},  {"OneCell", 1, 1},           {"NarrowAndTall", 10, 40},
    {"WideAndLow", 64, 5}, {"OneShortEachWay", 31, 19}, {"NarrowOnly", 31, 20},
};

class SmallMapTest : public ::testing::TestWithParam<TSmallMapCase> {};

// A map from a file can be narrower or lower than the view: that axis does not scroll, and the
// cursor stays on the map's own cells.
TEST_P(SmallMapTest, ShortAxisDoesNotScrollAndTheCursorStaysOnTheMap) {
    const TSmallMapCase& k = GetParam();
    TEditorHarness editor;
    NewMap(editor, k.Width, k.Height);
    SkipDrawing(editor);
    editor.Hold(StateBit(isButton1)); // an object on cell (1, 1)
    TEditorObject* object = editor.Map().MapObject(1, 1);
    ASSERT_NE(object, nullptr);

    const auto expectOnTheMap = [&](int tick) {
        SCOPED_TRACE(::testing::Message() << "tick " << tick);
        const TMapState& map = editor.Map();
        EXPECT_GE(editor.Cursor().PosX, 1);
        EXPECT_LE(editor.Cursor().PosX, k.Width);
        EXPECT_GE(editor.Cursor().PosY, 1);
        EXPECT_LE(editor.Cursor().PosY, k.Height);
        EXPECT_GE(map.ScrollMapX, 0);
        // The lower bound of 0 matters here: a width of 10 would otherwise give a limit of -22.
        EXPECT_LE(map.ScrollMapX, std::max(0, k.Width - 32));
        EXPECT_GE(map.ScrollMapY, 0);
        EXPECT_LE(map.ScrollMapY, std::max(0, k.Height - 20));
        ExpectCursorOnItsCell(editor);
        // For cell (1, 1) the position is the scroll alone: scrolled by 32 columns, the object
        // stands at -1024.
        EXPECT_EQ(object->X, -map.ScrollMapX * 32);
        EXPECT_EQ(object->Y, -map.ScrollMapY * 32);
    };
    // The longest walk is 63 steps, so the remaining ticks push against the edge.
    for (int tick = 0; tick < 100; ++tick) {
        editor.Hold(Right | Down);
        expectOnTheMap(tick);
        // Stops at the first bad tick, which would otherwise be followed by the same messages for
        // the rest of the walk.
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
    EXPECT_EQ(editor.Cursor().PosX, k.Width);
    EXPECT_EQ(editor.Cursor().PosY, k.Height);
    EXPECT_EQ(editor.Map().ScrollMapX, std::max(0, k.Width - 32));
    EXPECT_EQ(editor.Map().ScrollMapY, std::max(0, k.Height - 20));
    // Numbering goes on from 100, so the tick in a failure message tells the way back from the way
    // out.
    for (int tick = 100; tick < 200; ++tick) {
        editor.Hold(Left | Up);
        expectOnTheMap(tick);
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
    EXPECT_EQ(editor.Cursor().PosX, 1);
    EXPECT_EQ(editor.Cursor().PosY, 1);
    EXPECT_EQ(editor.Cursor().X, 0);
    EXPECT_EQ(editor.Cursor().Y, 0);
}

INSTANTIATE_TEST_SUITE_P(FromAFile, SmallMapTest, ::testing::ValuesIn(SmallMaps),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace mapedit::testing
