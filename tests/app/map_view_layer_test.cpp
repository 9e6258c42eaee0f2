#include "app/map_view_layer.h"

#include "draw/cell_marker.h"
#include "editor_harness.h"
#include "map/map_files.h"

#include <gtest/gtest.h>

namespace mapedit::testing {
namespace {

// The layer is the form's: one sprite above the map objects and the tool panel, under the cell
// cursor and the pointer, shown in the overview by Tab.

void LoadMap(TEditorHarness& editor, int width, int height, const TMapGrid<std::uint16_t>& codes) {
    ASSERT_TRUE(SaveMapPair(editor.Folder, {width, height, codes}).Ok());
    editor.MenuCommand(4);
    ASSERT_EQ(editor.Map().MapWidth, width);
    editor.LetNoticesPass(); // the load's notice lies over the view's corner
}

// Whether the digits of `code`'s marker are on the screen in the cell at (left, top).
bool MarkerDigitsShown(const TBackBuffer& screen, std::uint16_t code, int left, int top) {
    const std::vector<TMarkerInk> mask = CellMarkerMask(code, CellSize);
    for (int y = 0; y < CellSize; ++y) {
        for (int x = 0; x < CellSize; ++x) {
            const bool digit =
                mask[static_cast<std::size_t>(y) * CellSize + x] == TMarkerInk::Digit;
            if ((screen.At(left + x, top + y) == MarkerDigitColour) != digit) {
                return false;
            }
        }
    }
    return true;
}

TEST(MapViewLayer, MarkersShowForCodesWithoutAPictureAndGoAwayOnErase) {
    TEditorHarness editor;
    TMapGrid<std::uint16_t> codes;
    codes(1, 1) = 47;
    codes(2, 1) = 300;
    codes(3, 1) = 1;
    LoadMap(editor, 32, 20, codes);
    editor.MoveMouse(500, 700);
    editor.Tick();
    const TBackBuffer& screen = editor.F().BackBuffer();
    EXPECT_TRUE(MarkerDigitsShown(screen, 47, 0, 0));
    EXPECT_TRUE(MarkerDigitsShown(screen, 300, 32, 0));
    EXPECT_TRUE(PictureDrawnAt(screen, editor.F().DXImage.Find("Кирпич"), 64, 0));
    EXPECT_TRUE(PictureDrawnAt(screen, editor.F().DXImageCursor.Find("PositionCur"), 0, 0))
        << "the cell cursor stays above the marker";
    EXPECT_EQ(editor.Map().Code(2, 1), 300) << "a marker is only drawn";

    editor.Hold(Erase);
    EXPECT_FALSE(MarkerDigitsShown(screen, 47, 0, 0));
    EXPECT_TRUE(MarkerDigitsShown(screen, 300, 32, 0));
    editor.Hold(Right);
    editor.Hold(Erase);
    editor.Tick();
    EXPECT_FALSE(MarkerDigitsShown(screen, 300, 32, 0));
    for (int y = 0; y < CellSize; ++y) {
        for (int x = 0; x < 2 * CellSize; ++x) {
            ASSERT_NE(screen.At(x, y), MarkerLineColour) << "marker left at " << x << "," << y;
        }
    }
}

TEST(MapViewLayer, ViewBesideASmallMapIsDimmedWithoutGridUnderThePointer) {
    TEditorHarness editor;
    LoadMap(editor, 20, 12, {});
    editor.MoveMouse(800, 100);
    editor.Hold(Right | Down, 30);
    const TBackBuffer& screen = editor.F().BackBuffer();
    const std::uint16_t outside =
        OutsideMapColour(BackdropColour(editor.F().DXImageCursor.Find("Фон")));
    const TPicture& pointer = editor.F().DXImageCursor.Find("Cursor1");
    for (int y = 0; y < MapViewHeight; ++y) {
        for (int x = 0; x < MapViewWidth; ++x) {
            const bool beside = x >= 640 || y >= 384;
            const bool underPointer =
                x >= 800 && x < 800 + pointer.Width() && y >= 100 && y < 100 + pointer.Height();
            if (beside && !underPointer) {
                ASSERT_EQ(screen.At(x, y), outside) << x << "," << y;
            }
        }
    }
    EXPECT_TRUE(PictureDrawnAt(screen, pointer, 800, 100)) << "the pointer stays above";
    EXPECT_TRUE(PictureDrawnAt(screen, editor.F().DXImageCursor.Find("PositionCur"), 608, 352))
        << "the cursor stops at the map's last cell, inside the dimmed frame";
}

// Whether the map view shows exactly the overview of the editor's map as it stands.
::testing::AssertionResult OverviewShown(TEditorHarness& editor) {
    TForm1& f = editor.F();
    TOverviewPainter painter(f.DXImage, BackdropColour(f.DXImageCursor.Find("Фон")));
    TBackBuffer expected;
    painter.Draw(expected, {f.Map.ScrMap(), f.Map.MapWidth, f.Map.MapHeight, f.Map.ScrollMapX,
                            f.Map.ScrollMapY, f.PositionCur->PosX, f.PositionCur->PosY});
    const TBackBuffer& screen = f.BackBuffer();
    for (int y = 0; y < MapViewHeight; ++y) {
        for (int x = 0; x < MapViewWidth; ++x) {
            if (screen.At(x, y) != expected.At(x, y)) {
                return ::testing::AssertionFailure() << "the overview differs at " << x << "," << y;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(MapViewLayer, TabShowsTheOverviewInPlaceOfTheMapViewAndNothingElse) {
    TEditorHarness editor;
    TForm1& f = editor.F();
    TMapGrid<std::uint16_t> codes;
    for (int r = 1; r <= MaxMapHeight; r += 3) {
        for (int c = 1; c <= MaxMapWidth; c += 2) {
            codes(c, r) = static_cast<std::uint16_t>(1 + (c * 7 + r) % 70);
        }
    }
    LoadMap(editor, 128, 80, codes);
    editor.MoveMouse(500, 700);
    editor.Hold(Right | Down, 40);
    const TBackBuffer normal = f.BackBuffer();

    editor.Key(TKey::Tab);
    editor.Tick();
    EXPECT_TRUE(f.OverviewShown());
    EXPECT_TRUE(OverviewShown(editor));
    EXPECT_FALSE(f.Backdrop->Visible || f.RulerBack->Visible || f.PositionCur->Visible);
    // The tool panel, the palette and the pointer are as they were; the status lines at the
    // panel's left are left out, their frame rate moves on its own.
    const TBackBuffer& screen = f.BackBuffer();
    for (int y = MapViewHeight; y < ScreenHeight; ++y) {
        for (int x = 128; x < ScreenWidth; ++x) {
            ASSERT_EQ(screen.At(x, y), normal.At(x, y)) << x << "," << y;
        }
    }

    // The menu opens over the overview and leaves it as it was; Tab does nothing in the menu.
    editor.Key(TKey::Escape);
    ASSERT_EQ(f.Mode(), TFormMode::Menu);
    editor.Key(TKey::Tab);
    editor.ClickMenu(1);
    editor.Tick();
    EXPECT_TRUE(f.OverviewShown());
    EXPECT_TRUE(OverviewShown(editor));

    // A second Tab brings the normal view back, the cursor and the backgrounds with it.
    editor.Key(TKey::Tab);
    editor.Tick();
    EXPECT_FALSE(f.OverviewShown());
    EXPECT_TRUE(f.Backdrop->Visible && f.RulerBack->Visible && f.PositionCur->Visible);
    EXPECT_TRUE(PictureDrawnAt(f.BackBuffer(), f.DXImageCursor.Find("PositionCur"),
                               static_cast<int>(f.PositionCur->X),
                               static_cast<int>(f.PositionCur->Y)));
    EXPECT_FALSE(OverviewShown(editor));
}

TEST(MapViewLayer, EditingGoesOnInTheOverviewAndShowsAtOnce) {
    TEditorHarness editor;
    TForm1& f = editor.F();
    TMapGrid<std::uint16_t> codes;
    codes(40, 20) = 47;
    codes(41, 20) = 300;
    LoadMap(editor, 128, 80, codes);
    editor.MoveMouse(500, 700); // the pointer over the panel
    editor.Key(TKey::Tab);
    editor.Tick();
    // Markers for codes without a picture, shown in the overview.
    const auto markerInk = [&](TCell cell) {
        const TRect r = OverviewCellRect(OverviewLayoutFor(128, 80), cell);
        int ink = 0;
        for (int y = r.Top; y < r.Bottom; ++y) {
            for (int x = r.Left; x < r.Right; ++x) {
                ink += f.BackBuffer().At(x, y) == MarkerLineColour ? 1 : 0;
            }
        }
        return ink;
    };
    EXPECT_GT(markerInk({40, 20}), 0);
    EXPECT_GT(markerInk({41, 20}), 0);

    // The cursor pushes the view as it would in the normal view, and the frame follows.
    editor.Hold(Right, 39);
    editor.Hold(Down, 19);
    ASSERT_EQ(editor.Map().ScrollMapX, 8);
    ASSERT_EQ(editor.Map().ScrollMapY, 0);
    EXPECT_TRUE(OverviewShown(editor));
    const TRect frame = OverviewViewFrame(OverviewLayoutFor(128, 80), 8, 0);
    EXPECT_EQ(f.BackBuffer().At(frame.Left, frame.Top + 50), ViewFrameColour);
    EXPECT_EQ(f.BackBuffer().At(frame.Right, frame.Top + 50), ViewFrameColour);
    editor.Hold(Down, 5);
    ASSERT_EQ(editor.Map().ScrollMapY, 5);
    EXPECT_TRUE(OverviewShown(editor));

    // Gone with the code.
    editor.Hold(Up, 5);
    editor.Hold(Erase);
    editor.Hold(Right | Erase);
    editor.Hold(Down, 2); // the cursor's mark away from the two cells
    EXPECT_EQ(editor.Map().Code(40, 20), 0);
    EXPECT_EQ(editor.Map().Code(41, 20), 0);
    EXPECT_EQ(markerInk({40, 20}), 0);
    EXPECT_EQ(markerInk({41, 20}), 0);
    EXPECT_TRUE(OverviewShown(editor));
    editor.Hold(Up | Left, 2);
    ASSERT_EQ(editor.Cursor().PosX, 39);
    ASSERT_EQ(editor.Cursor().PosY, 20);
    editor.Hold(Right);
    const TRect cell47 = OverviewCellRect(OverviewLayoutFor(128, 80), {40, 20});

    // Placing shows at once.
    editor.Hold(Place);
    EXPECT_EQ(editor.Map().Code(40, 20), 1);
    const TReducedPicture* bricks = f.MapViewLayer->Overview().Reduced(1, 8);
    ASSERT_NE(bricks, nullptr);
    EXPECT_EQ(f.BackBuffer().At(cell47.Left + 4, cell47.Top + 4), bricks->Pixel(4, 4));
    EXPECT_TRUE(OverviewShown(editor));
}

} // namespace
} // namespace mapedit::testing
