#include "editor_harness.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

// Regions in the map view: Shift drags fill or erase a rectangle, Shift with the arrows and Ctrl
// with a drag select, and the selection is filled, erased, copied, cut and pasted; each change
// is one undo step, and the notices say what happened.

namespace mapedit::testing {
namespace {

// The occupied cells of the rectangle (left, top) - (right, bottom).
TCells Block(int left, int top, int right, int bottom) {
    TCells cells;
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            cells.insert({c, r});
        }
    }
    return cells;
}

int Centre(int cell) {
    return (cell - 1) * CellSize + CellSize / 2;
}

void Mouse(TEditorHarness& editor, TEventKind kind, TCell cell, TMouseButton button, bool shift,
           bool ctrl) {
    TEvent e;
    e.Kind = kind;
    e.X = Centre(cell.Column);
    e.Y = Centre(cell.Row);
    e.Button = button;
    e.Shift = shift;
    e.Ctrl = ctrl;
    editor.Send(e);
}

// A drag from `from` to `to` with the modifier keys held at the press.
void Drag(TEditorHarness& editor, TMouseButton button, TCell from, TCell to, bool shift = false,
          bool ctrl = false) {
    Mouse(editor, TEventKind::MouseMove, from, button, shift, ctrl);
    Mouse(editor, TEventKind::MouseDown, from, button, shift, ctrl);
    Mouse(editor, TEventKind::MouseMove, to, button, shift, ctrl);
    Mouse(editor, TEventKind::MouseUp, to, button, shift, ctrl);
}

TEST(RegionCommands, ShiftDragsFillAndEraseARectangleOnReleaseAsOneStepEach) {
    TEditorHarness editor;
    editor.Hold(Place); // a brick at (1, 1) that the fill keeps
    editor.Tick();

    Mouse(editor, TEventKind::MouseDown, {1, 1}, TMouseButton::Left, true, false);
    Mouse(editor, TEventKind::MouseMove, {4, 3}, TMouseButton::Left, true, false);
    editor.Tick();
    EXPECT_EQ(Occupied(editor), (TCells{{1, 1}})) << "nothing changes while dragging";
    // The frame's green inside its dark edge, at the bottom-right corner of cell (4, 3).
    EXPECT_EQ(editor.F().Screen().At(CellSize * 4 - 2, CellSize * 3 - 2),
              ToRgb565(RGB(90, 230, 120)))
        << "the rectangle is framed while dragging";
    Mouse(editor, TEventKind::MouseUp, {4, 3}, TMouseButton::Left, true, false);
    EXPECT_EQ(Occupied(editor), Block(1, 1, 4, 3));
    EXPECT_EQ(editor.Cursor().PosX, 1) << "the cursor stays";
    EXPECT_EQ(editor.Map().Code(1, 1), editor.Map().Code(4, 3)) << "the chosen object";

    Drag(editor, TMouseButton::Right, {2, 2}, {5, 2}, true);
    TCells left = Block(1, 1, 4, 3);
    for (int c = 2; c <= 4; ++c) {
        left.erase({c, 2});
    }
    EXPECT_EQ(Occupied(editor), left);
    EXPECT_EQ(editor.Platform.Beeps, 1);

    editor.F().Undo();
    EXPECT_EQ(Occupied(editor), Block(1, 1, 4, 3));
    editor.F().Undo();
    EXPECT_EQ(Occupied(editor), (TCells{{1, 1}}));
}

TEST(RegionCommands, ShiftWithTheArrowsSelectsAndZAndXWorkOnTheSelection) {
    TEditorHarness editor;
    editor.Hold(Right | StateBit(isShiftHeld) | Place, 1);
    editor.Hold(Down | StateBit(isShiftHeld), 1);
    ASSERT_TRUE(editor.F().Regions.HasSelection());
    EXPECT_EQ(*editor.F().Regions.Selection(), (TCellRect{1, 1, 2, 2}));
    EXPECT_TRUE(Occupied(editor).empty()) << "Shift with Z places nothing";

    editor.Hold(Place, 3); // held: one fill, however long
    EXPECT_EQ(Occupied(editor), Block(1, 1, 2, 2));
    editor.Tick();
    editor.Hold(Erase);
    EXPECT_TRUE(Occupied(editor).empty());
    EXPECT_EQ(editor.Platform.Beeps, 1);
    editor.F().Undo();
    EXPECT_EQ(Occupied(editor), Block(1, 1, 2, 2));

    editor.Tick();
    editor.Hold(Right); // moved without Shift: the selection goes
    EXPECT_FALSE(editor.F().Regions.HasSelection());
    editor.Hold(Place);
    EXPECT_EQ(Occupied(editor).size(), 5u) << "Z places at the cursor again";
    EXPECT_NE(editor.Map().Code(3, 2), 0);
}

TEST(RegionCommands, CopyCutAndPasteAtTheCursor) {
    TEditorHarness editor;
    // Bricks at (1, 1) and (2, 2); (2, 1) and (1, 2) empty.
    Drag(editor, TMouseButton::Left, {1, 1}, {1, 1});
    Drag(editor, TMouseButton::Left, {2, 2}, {2, 2});
    editor.Tick();
    Drag(editor, TMouseButton::Left, {1, 1}, {2, 2}, false, true); // Ctrl: select
    EXPECT_EQ(*editor.F().Regions.Selection(), (TCellRect{1, 1, 2, 2}));
    EXPECT_EQ(Occupied(editor), (TCells{{1, 1}, {2, 2}})) << "selecting paints nothing";
    editor.Key(TKey::Copy);
    EXPECT_EQ(editor.F().Notices().Text(), std::vector<std::string>{"Скопировано: 2 клетки"});

    // Another object at (6, 5), under one of the region's objects, is replaced.
    editor.Cursor().Paste = "6";
    Drag(editor, TMouseButton::Left, {6, 5}, {6, 5});
    editor.Tick();
    const std::uint16_t other = editor.Map().Code(6, 5);
    editor.Key(TKey::Paste); // the cursor is at (6, 5)
    EXPECT_EQ(Occupied(editor), (TCells{{1, 1}, {2, 2}, {6, 5}, {7, 6}}));
    EXPECT_EQ(editor.Map().Code(6, 5), editor.Map().Code(1, 1)) << "an object replaces";
    EXPECT_NE(editor.Map().Code(6, 5), other);
    EXPECT_EQ(editor.F().Notices().Text(), std::vector<std::string>{"Вставлено: 2 клетки"});

    // At the map's far corner only the cell that fits is pasted.
    editor.Hold(Right, 40);
    editor.Hold(Down, 30);
    ASSERT_EQ(editor.Cursor().PosX, 32);
    editor.Key(TKey::Paste);
    EXPECT_NE(editor.Map().Code(32, 20), 0);
    EXPECT_EQ(Occupied(editor).size(), 5u);

    editor.F().Undo();
    editor.F().Undo();
    EXPECT_EQ(editor.Map().Code(6, 5), other);
    EXPECT_EQ(Occupied(editor).size(), 3u);

    // Ctrl+X: copied and erased as one step; Delete erases a selection too.
    Drag(editor, TMouseButton::Left, {1, 1}, {2, 2}, false, true);
    editor.Key(TKey::Cut);
    EXPECT_EQ(Occupied(editor), (TCells{{6, 5}}));
    EXPECT_EQ(editor.F().Notices().Text(), std::vector<std::string>{"Вырезано: 2 клетки"});
    editor.F().Undo();
    EXPECT_EQ(Occupied(editor).size(), 3u);
    Drag(editor, TMouseButton::Left, {1, 1}, {6, 5}, false, true);
    editor.Key(TKey::Delete);
    EXPECT_TRUE(Occupied(editor).empty());
}

TEST(RegionCommands, NoticesSaySaveLoadAndTheKeptMapForAboutThreeSeconds) {
    TEditorHarness editor(std::filesystem::path("history"));
    editor.MenuCommand(5);
    EXPECT_EQ(editor.F().Notices().Text(),
              std::vector<std::string>{"Карта сохранена: Map0.inf и Map0.nlr"});
    editor.Tick(); // the first frame that shows it starts its time
    editor.Platform.Now += TNoticeBar::ShowMs - 100;
    editor.Tick();
    EXPECT_TRUE(editor.F().Notices().Visible());
    editor.Platform.Now += 200;
    editor.Tick();
    EXPECT_FALSE(editor.F().Notices().Visible());

    editor.Hold(Place); // unsaved work that a load throws away
    editor.Tick();
    editor.MenuCommand(4);
    EXPECT_EQ(editor.F().Notices().Text(),
              (std::vector<std::string>{"Карта загружена: 32 × 20",
                                        "Прежняя карта сохранена в истории. Вернуть: maptool "
                                        "history, затем maptool restore <номер>"}));
}

} // namespace
} // namespace mapedit::testing
