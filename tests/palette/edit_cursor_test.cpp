// Tests of the editor's own mouse pointer: where it is drawn, the panel zone it finds under the
// mouse, and that a press is judged by the zone of the last tick.
#include "editor_harness.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace mapedit::testing {
namespace {

// A mouse position and the zone the pointer must find there after a tick.
struct TZoneCase {
    int X;
    int Y;
    int ButtonN;
};

std::ostream& operator<<(std::ostream& out, const TZoneCase& c) {
    return out << "(" << c.X << ", " << c.Y << ") -> " << c.ButtonN;
}

constexpr TZoneCase ZoneCases[] = {
    // Tab buttons: the left column and the top row of each button are outside its zone, and
    // the line two buttons share belongs to neither.
    {129, 641, 1},
    {128, 641, 0},
    {129, 640, 0},
    {159, 671, 1},
    {160, 660, 0},
    {140, 672, 0},
    {140, 673, 2},
    {140, 704, 0},
    {140, 720, 3},
    {140, 736, 0},
    {140, 767, 4},
    {140, 768, 0},
    // Slot 1: 34 x 34 from its icon's corner, not the lower part of its 42-pixel icon.
    {225, 657, 5},
    {257, 689, 5},
    {224, 670, 0},
    {225, 656, 0},
    {258, 689, 0},
    {257, 690, 0},
    {240, 695, 0},
    // A slot in the middle of each row.
    {690, 670, 12},
    {690, 740, 23},
    // Slots 11 and 22 also take the gap to their left; x 834 belongs to neither neighbour.
    {850, 670, 15},
    {834, 670, 0},
    {833, 670, 14},
    {835, 670, 15},
    {897, 689, 15},
    {898, 670, 0},
    {850, 740, 26},
    {833, 740, 25},
    {834, 740, 0},
    {897, 753, 26},
    {897, 754, 0},
    // Between the rows, beside the palette, the preview.
    {240, 705, 0},
    {200, 700, 0},
    {950, 700, 0},
    // The map view.
    {0, 0, 0},
    {140, 639, 0},
    {240, 596, 0},
    {512, 320, 0},
    {1023, 639, 0},
    // Outside the screen, as in the letterbox bars.
    {-5, -5, 0},
    {-1, 660, 0},
    {140, -700, 0},
    {1024, 700, 0},
    {240, 768, 0},
    {5000, 5000, 0},
    {-100000, 660, 0},
};

class EditCursorZoneTest : public ::testing::TestWithParam<TZoneCase> {};

TEST_P(EditCursorZoneTest, FindsTheZoneUnderTheMouseAndShowsItsPicture) {
    const TZoneCase& c = GetParam();
    TEditorHarness editor;
    editor.MoveMouse(c.X, c.Y);
    editor.Tick();
    const TEditCursor& pointer = *editor.F().EditCursor;
    EXPECT_EQ(pointer.ButtonN, c.ButtonN);
    ASSERT_NE(pointer.Image, nullptr);
    EXPECT_EQ(pointer.Image->Name(), c.ButtonN > 0 ? "Cursor2" : "Cursor1");
    // The hot spot is the picture's top-left corner, at the mouse position.
    EXPECT_EQ(pointer.X, c.X);
    EXPECT_EQ(pointer.Y, c.Y);
}

INSTANTIATE_TEST_SUITE_P(PanelPoints, EditCursorZoneTest, ::testing::ValuesIn(ZoneCases));

TEST(EditCursorTest, StartsAtTheOriginOverNoZone) {
    TEditorHarness editor;
    const TEditCursor& pointer = *editor.F().EditCursor;
    for (int tick = 0; tick < 2; ++tick) {
        SCOPED_TRACE("after " + std::to_string(tick) + " ticks");
        EXPECT_EQ(pointer.X, 0);
        EXPECT_EQ(pointer.Y, 0);
        EXPECT_EQ(pointer.ButtonN, 0);
        ASSERT_NE(pointer.Image, nullptr);
        EXPECT_EQ(pointer.Image->Name(), "Cursor1");
        EXPECT_EQ(pointer.Width, 24);
        EXPECT_EQ(pointer.Height, 24);
        editor.Tick();
    }
}

TEST(EditCursorTest, LeavingAZoneTurnsThePictureBack) {
    TEditorHarness editor;
    const TEditCursor& pointer = *editor.F().EditCursor;
    editor.MoveMouse(140, 660);
    editor.Tick();
    ASSERT_EQ(pointer.ButtonN, 1);
    editor.MoveMouse(300, 300);
    // Between ticks the pointer keeps what the last tick found.
    EXPECT_EQ(pointer.ButtonN, 1);
    EXPECT_EQ(pointer.Image->Name(), "Cursor2");
    editor.Tick();
    EXPECT_EQ(pointer.ButtonN, 0);
    EXPECT_EQ(pointer.Image->Name(), "Cursor1");
}

TEST(EditCursorTest, DrawsThePointerAtTheMousePositionAboveThePanel) {
    TEditorHarness editor;
    // Over slot 5's icon, so the pointer has to be drawn above the palette.
    editor.MoveMouse(490, 664);
    editor.Tick();
    const TPicture& picture = *editor.F().EditCursor->Image;
    ASSERT_EQ(picture.Name(), "Cursor2");
    EXPECT_TRUE(PictureDrawnAt(editor.F().BackBuffer(), picture, 490, 664));
}

// A press means what the pointer found in the last tick, not what lies under the mouse now.
TEST(EditCursorTest, APressIsJudgedByTheZoneOfTheLastTick) {
    TEditorHarness editor;
    TForm1& form = editor.F();

    // Onto slot 5 and pressed before a tick: the pointer still sees the map view.
    editor.MoveMouse(490, 670);
    editor.PressMouse(490, 670);
    editor.ReleaseMouse(490, 670);
    EXPECT_EQ(form.PositionCur->Paste, "1");

    // A tick finds slot 5; moved off it and pressed before the next tick, slot 5 is chosen.
    editor.Tick();
    editor.MoveMouse(300, 300);
    editor.PressMouse(300, 300);
    editor.ReleaseMouse(300, 300);
    EXPECT_EQ(form.PositionCur->Paste, "5");

    // Onto slot 7 and pressed before a tick: the press lands on the map view found last.
    editor.Tick();
    editor.MoveMouse(620, 670);
    editor.PressMouse(620, 670);
    EXPECT_EQ(form.PositionCur->Paste, "5");
}

} // namespace
} // namespace mapedit::testing
