#include "editor_harness.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

// The mouse in the normal map view: the left button paints along its way, the right erases, the
// middle picks; F fills and Q picks at the cursor; F1 shows the help card; Esc in the menu
// continues.

namespace mapedit::testing {
namespace {

// The pixel at the centre of a cell of the unscrolled view.
int Centre(int cell) {
    return (cell - 1) * CellSize + CellSize / 2;
}

void Drag(TEditorHarness& editor, TMouseButton button, std::initializer_list<TCell> cells) {
    const TCell first = *cells.begin();
    editor.MoveMouse(Centre(first.Column), Centre(first.Row));
    editor.PressMouse(Centre(first.Column), Centre(first.Row), button);
    TCell last = first;
    for (const TCell cell : cells) {
        editor.MoveMouse(Centre(cell.Column), Centre(cell.Row));
        last = cell;
    }
    editor.ReleaseMouse(Centre(last.Column), Centre(last.Row), button);
}

TEST(MouseTools, ALeftDragPaintsEveryEmptyCellOnItsWayAsOneStep) {
    TEditorHarness editor;
    editor.Hold(StateBit(isButton1)); // a brick at (1, 1) with the keys
    editor.Tick();
    // From (1, 1) to (4, 1) in one sample, then down to (4, 3): no gaps.
    Drag(editor, TMouseButton::Left, {{1, 1}, {4, 1}, {4, 3}});
    editor.Tick();
    EXPECT_EQ(Occupied(editor), (TCells{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {4, 3}}));
    EXPECT_EQ(editor.Cursor().PosX, 4);
    EXPECT_EQ(editor.Cursor().PosY, 3);
    editor.F().Undo();
    EXPECT_EQ(Occupied(editor), (TCells{{1, 1}})) << "the stroke is one step";
}

TEST(MouseTools, ARightDragErasesOnItsWayBeepingOnceAFrame) {
    TEditorHarness editor;
    Drag(editor, TMouseButton::Left, {{1, 2}, {6, 2}});
    editor.Tick();
    ASSERT_EQ(Occupied(editor).size(), 6u);
    const int beeps = editor.Platform.Beeps;
    Drag(editor, TMouseButton::Right, {{2, 2}, {4, 2}});
    EXPECT_EQ(Occupied(editor), (TCells{{1, 2}, {5, 2}, {6, 2}}));
    EXPECT_EQ(editor.Platform.Beeps, beeps + 1);
    editor.Tick();
    Drag(editor, TMouseButton::Right, {{5, 2}});
    EXPECT_EQ(editor.Platform.Beeps, beeps + 2) << "a new frame, a new beep";
    editor.Tick();
    editor.F().Undo();
    editor.F().Undo();
    EXPECT_EQ(Occupied(editor).size(), 6u);
}

TEST(MouseTools, MiddleClickAndQPickTheObjectAndItsTab) {
    TEditorHarness editor;
    TMapGrid<std::uint16_t> codes;
    codes(3, 3) = 41; // a code of the second tab
    codes(3, 1) = 2;  // one of the first
    ASSERT_TRUE(SaveMapPair(editor.Folder, {32, 20, codes}).Ok());
    editor.MenuCommand(4);
    editor.MoveMouse(Centre(3), Centre(3));
    editor.PressMouse(Centre(3), Centre(3), TMouseButton::Middle);
    editor.ReleaseMouse(Centre(3), Centre(3), TMouseButton::Middle);
    EXPECT_EQ(editor.Cursor().Paste, "41");
    EXPECT_EQ(editor.F().But2()->Active, 1);
    EXPECT_EQ(editor.F().But1()->Active, 0);
    EXPECT_EQ(Occupied(editor), (TCells{{3, 1}, {3, 3}})) << "picking changes no cell";

    // Q at the cursor's cell; an empty cell picks nothing.
    editor.Hold(StateBit(isRight), 2);
    ASSERT_EQ(editor.Cursor().PosX, 3);
    editor.Key(TKey::Pick);
    EXPECT_EQ(editor.Cursor().Paste, "2");
    EXPECT_EQ(editor.F().But1()->Active, 1);
    editor.Hold(StateBit(isRight));
    editor.Key(TKey::Pick);
    EXPECT_EQ(editor.Cursor().Paste, "2");
}

TEST(MouseTools, FFillsTheEnclosedEmptyAreaAsOneStep) {
    TEditorHarness editor;
    // A wall across column 3 splits the 32 x 20 map; the cursor is at (1, 1), left of it.
    for (int row = 1; row <= 20; ++row) {
        Drag(editor, TMouseButton::Left, {{3, row}});
    }
    editor.Tick();
    editor.Hold(StateBit(isLeft) | StateBit(isUp), 3);
    editor.Key(TKey::Fill);
    EXPECT_EQ(Occupied(editor).size(), 20u * 3);
    EXPECT_EQ(editor.Map().Code(4, 1), 0);
    editor.F().Undo();
    EXPECT_EQ(Occupied(editor).size(), 20u);
}

TEST(MouseTools, TheOverviewKeepsItsClickToGoAndPaintsNothing) {
    TEditorHarness editor;
    editor.Key(TKey::Tab);
    ASSERT_TRUE(editor.F().OverviewShown());
    Drag(editor, TMouseButton::Left, {{2, 2}, {5, 5}});
    Drag(editor, TMouseButton::Right, {{2, 2}});
    EXPECT_TRUE(Occupied(editor).empty());
}

TEST(MouseTools, F1ShowsTheHelpCardUntilAnyKeyAndEscInTheMenuContinues) {
    TEditorHarness editor;
    editor.Key(TKey::Help);
    EXPECT_EQ(editor.F().Mode(), TFormMode::Help);
    EXPECT_FALSE(editor.F().DXTimer.Enabled()) << "the map stands still under the card";
    editor.Key(TKey::Other);
    EXPECT_EQ(editor.F().Mode(), TFormMode::Editing);
    EXPECT_TRUE(editor.F().DXTimer.Enabled());
    editor.Key(TKey::Help);
    editor.PressMouse(10, 10);
    editor.ReleaseMouse(10, 10);
    EXPECT_EQ(editor.F().Mode(), TFormMode::Editing);
    EXPECT_TRUE(Occupied(editor).empty()) << "the click that closes the card paints nothing";

    editor.Key(TKey::Escape);
    ASSERT_EQ(editor.F().Mode(), TFormMode::Menu);
    editor.Key(TKey::Escape);
    EXPECT_EQ(editor.F().Mode(), TFormMode::Editing);
}

} // namespace
} // namespace mapedit::testing
