#include "draw/map_view.h"
#include "draw/overview.h"
#include "editor_harness.h"
#include "map/map_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// A left click in the map view moves the cell cursor: in the overview to the cell clicked, the
// normal view scrolled to it; in the normal view to the cell under the pointer.

namespace mapedit::testing {
namespace {

// Bricks in the first and last cells of a map of this size, loaded from files.
void LoadMap(TEditorHarness& editor, int width, int height) {
    TMapGrid<std::uint16_t> codes;
    codes(1, 1) = 1;
    codes(width, height) = 1;
    ASSERT_TRUE(SaveMapPair(editor.Folder, {width, height, codes}).Ok());
    editor.MenuCommand(4);
    ASSERT_EQ(editor.Map().MapWidth, width);
}

void Click(TEditorHarness& editor, int x, int y) {
    editor.MoveMouse(x, y);
    editor.PressMouse(x, y);
    editor.ReleaseMouse(x, y);
}

// The cursor, the view and the sprites of the map agree: the cursor stands on its cell's screen
// place and the objects of the first and last cells on theirs.
void ExpectCursorOn(TEditorHarness& editor, TCell cell) {
    const TMapState& map = editor.Map();
    const TPositionCur& cursor = editor.Cursor();
    EXPECT_EQ(cursor.PosX, cell.Column);
    EXPECT_EQ(cursor.PosY, cell.Row);
    EXPECT_EQ(cursor.X, (cell.Column - 1 - map.ScrollMapX) * CellSize);
    EXPECT_EQ(cursor.Y, (cell.Row - 1 - map.ScrollMapY) * CellSize);
    for (const TCell object : {TCell{1, 1}, TCell{map.MapWidth, map.MapHeight}}) {
        const TEditorObject* sprite = map.MapObject(object.Column, object.Row);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->X, (object.Column - 1 - map.ScrollMapX) * CellSize);
        EXPECT_EQ(sprite->Y, (object.Row - 1 - map.ScrollMapY) * CellSize);
    }
}

struct TMapSize {
    int Width;
    int Height;
};

class MapViewClickTest : public ::testing::TestWithParam<TMapSize> {};

TEST_P(MapViewClickTest, OverviewClickGoesToTheCellAtEveryEdgeAndScrollsTheViewThere) {
    const auto [width, height] = GetParam();
    TEditorHarness editor;
    LoadMap(editor, width, height);
    editor.Key(TKey::Tab);
    editor.Tick();
    const TOverviewLayout layout = OverviewLayoutFor(width, height);
    const TRect map = layout.MapRect();
    const std::vector<TCell> cells{{1, 1},
                                   {width, 1},
                                   {1, height},
                                   {width, height},
                                   {(width + 1) / 2, (height + 1) / 2},
                                   {width, (height + 1) / 2}};
    for (const TCell cell : cells) {
        // Each cell is clicked at its first and its last pixel.
        const TRect r = OverviewCellRect(layout, cell);
        for (const auto& [x, y] : {std::pair{r.Left, r.Top}, {r.Right - 1, r.Bottom - 1}}) {
            SCOPED_TRACE(::testing::Message()
                         << "cell " << cell.Column << "," << cell.Row << " at " << x << "," << y);
            Click(editor, x, y);
            ExpectCursorOn(editor, cell);
            EXPECT_EQ((TScroll{editor.Map().ScrollMapX, editor.Map().ScrollMapY}),
                      ScrollCentredOn(width, height, cell));
            editor.Tick();
            ExpectCursorOn(editor, cell);
            EXPECT_TRUE(editor.F().OverviewShown()) << "the overview stays open";
        }
    }

    // Beside the map's cells a click changes nothing.
    Click(editor, 8, 8);
    const TCell before{editor.Cursor().PosX, editor.Cursor().PosY};
    for (const auto& [x, y] : {std::pair{map.Left - 1, map.Top},
                               {map.Right, map.Bottom - 1},
                               {map.Left, map.Top - 1},
                               {map.Left, map.Bottom}}) {
        if (x >= 0 && x < MapViewWidth && y >= 0 && y < MapViewHeight) {
            Click(editor, x, y);
            ExpectCursorOn(editor, before);
        }
    }

    // Back in the normal view the cell clicked last is under the cursor.
    editor.Key(TKey::Tab);
    editor.Hold(Place);
    EXPECT_EQ(editor.Map().Code(before.Column, before.Row), 1);
    EXPECT_TRUE(
        PictureDrawnAt(editor.F().BackBuffer(), editor.F().DXImageCursor.Find("PositionCur"),
                       static_cast<int>(editor.Cursor().X), static_cast<int>(editor.Cursor().Y)));
}

TEST_P(MapViewClickTest, NormalViewClickGoesToTheCellUnderThePointerWithoutScrolling) {
    const auto [width, height] = GetParam();
    TEditorHarness editor;
    LoadMap(editor, width, height);
    // The view scrolled as far as it goes.
    editor.Hold(Right | Down, MaxMapWidth);
    const int scrollX = editor.Map().ScrollMapX;
    const int scrollY = editor.Map().ScrollMapY;
    const int shownColumns = std::min(width, ViewColumns);
    const int shownRows = std::min(height, ViewRows);
    for (const auto& [column, row] :
         {std::pair{1, 1}, {shownColumns, 1}, {1, shownRows}, {shownColumns, shownRows}}) {
        for (const int inside : {0, CellSize - 1}) {
            const int x = (column - 1) * CellSize + inside;
            const int y = (row - 1) * CellSize + inside;
            SCOPED_TRACE(::testing::Message() << "at " << x << "," << y);
            Click(editor, x, y);
            editor.Tick();
            ExpectCursorOn(editor, {column + scrollX, row + scrollY});
            EXPECT_EQ(editor.Map().ScrollMapX, scrollX);
            EXPECT_EQ(editor.Map().ScrollMapY, scrollY);
        }
    }
    // Beyond the last column or row of a small map there is no cell.
    if (width < ViewColumns || height < ViewRows) {
        Click(editor, MapViewWidth - 1, MapViewHeight - 1);
        ExpectCursorOn(editor, {shownColumns + scrollX, shownRows + scrollY});
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, MapViewClickTest,
                         ::testing::Values(TMapSize{128, 80}, TMapSize{64, 40}, TMapSize{20, 12},
                                           TMapSize{45, 7}),
                         [](const auto& info) {
                             return std::to_string(info.param.Width) + "x" +
                                    std::to_string(info.param.Height);
                         });

TEST(MapViewClick, HeldPlaceOrErasePaintsWhereTheClickWent) {
    TEditorHarness editor;
    LoadMap(editor, 64, 40);
    for (const auto& [x, y] : {std::pair{100, 100}, {600, 300}, {1000, 620}}) {
        Click(editor, x, y);
        editor.Hold(Place);
    }
    EXPECT_EQ(editor.Map().Code(4, 4), 1);
    EXPECT_EQ(editor.Map().Code(19, 10), 1);
    EXPECT_EQ(editor.Map().Code(32, 20), 1);

    editor.Key(TKey::Tab);
    const TOverviewLayout layout = OverviewLayoutFor(64, 40);
    const TRect r = OverviewCellRect(layout, {19, 10});
    Click(editor, r.Left + 3, r.Top + 3);
    editor.Hold(Erase);
    EXPECT_EQ(editor.Map().Code(19, 10), 0);
    EXPECT_EQ(editor.Platform.Beeps, 1);
}

TEST(MapViewClick, ClicksOnThePanelAndWithTheMenuOpenLeaveTheCursor) {
    TEditorHarness editor;
    LoadMap(editor, 128, 80);
    editor.Hold(Right | Down, 3);
    const TCell cell{editor.Cursor().PosX, editor.Cursor().PosY};

    // A palette slot is still picked, and the cursor stays.
    editor.ClickPanel(SlotX(2) + 5, SlotY(2) + 5);
    EXPECT_EQ(editor.Cursor().Paste, std::to_string(PaletteCode(1, 2)));
    ExpectCursorOn(editor, cell);
    // The right button, and any click while the menu is open, do not move the cursor.
    Click(editor, 500, 300);
    ExpectCursorOn(editor, {16, 10});
    editor.PressMouse(100, 100, TMouseButton::Right);
    editor.ReleaseMouse(100, 100, TMouseButton::Right);
    ExpectCursorOn(editor, {16, 10});
    editor.Key(TKey::Escape);
    Click(editor, 300, 600);
    ExpectCursorOn(editor, {16, 10});
}

} // namespace
} // namespace mapedit::testing
