#include "app/map_view_layer.h"

#include "app/cell_marker.h"
#include "editor_harness.h"
#include "map/map_files.h"

#include <gtest/gtest.h>

namespace mapedit::testing {
namespace {

// The layer as the form is to hold it: one sprite above the map objects and the tool panel,
// under the cell cursor and the pointer.
TMapViewLayer* AddLayer(TEditorHarness& editor) {
    TForm1& f = editor.F();
    return f.DXSpriteEngine.CreateWithZ<TMapViewLayer>(
        98,
        [&f] {
            return TMapView{f.Map.ScrMap,       f.Map.MapWidth,   f.Map.MapHeight,
                            f.Map.ScrollMapX,   f.Map.ScrollMapY, f.PositionCur->PosX,
                            f.PositionCur->PosY};
        },
        f.DXImage, f.DXImageCursor.Find("Фон"));
}

void LoadMap(TEditorHarness& editor, int width, int height, const TMapGrid<std::uint16_t>& codes) {
    ASSERT_TRUE(WriteMapFiles(editor.Folder, width, height, codes).Ok);
    editor.MenuCommand(4);
    ASSERT_EQ(editor.Map().MapWidth, width);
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
    AddLayer(editor);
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
    EXPECT_EQ(editor.Map().ScrMap(2, 1), 300) << "a marker is only drawn";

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
    AddLayer(editor);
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

TEST(MapViewLayer, OverviewReplacesTheMapViewAndNothingElse) {
    TEditorHarness editor;
    TMapViewLayer* layer = AddLayer(editor);
    TMapGrid<std::uint16_t> codes;
    for (int r = 1; r <= MaxMapHeight; r += 3) {
        for (int c = 1; c <= MaxMapWidth; c += 2) {
            codes(c, r) = static_cast<std::uint16_t>(1 + (c * 7 + r) % 70);
        }
    }
    LoadMap(editor, 128, 80, codes);
    editor.MoveMouse(500, 700);
    editor.Hold(Right | Down, 40);
    const TBackBuffer normal = editor.F().BackBuffer();

    TForm1& f = editor.F();
    layer->SetMode(TMapViewMode::Overview, {f.Backdrop, f.RulerBack, f.PositionCur});
    editor.Tick();
    const TBackBuffer& screen = editor.F().BackBuffer();

    TOverviewPainter painter(editor.F().DXImage,
                             BackdropColour(editor.F().DXImageCursor.Find("Фон")));
    TBackBuffer expected;
    painter.Draw(expected, {editor.Map().ScrMap, 128, 80, editor.Map().ScrollMapX,
                            editor.Map().ScrollMapY, editor.Cursor().PosX, editor.Cursor().PosY});
    for (int y = 0; y < MapViewHeight; ++y) {
        for (int x = 0; x < MapViewWidth; ++x) {
            ASSERT_EQ(screen.At(x, y), expected.At(x, y)) << x << "," << y;
        }
    }
    // The tool panel, the palette and the pointer are as they were; the status lines at the
    // panel's left are left out, their frame rate moves on its own.
    for (int y = MapViewHeight; y < ScreenHeight; ++y) {
        for (int x = 128; x < ScreenWidth; ++x) {
            ASSERT_EQ(screen.At(x, y), normal.At(x, y)) << x << "," << y;
        }
    }

    // Back in the normal view the cursor and the backgrounds show again.
    layer->SetMode(TMapViewMode::Normal, {f.Backdrop, f.RulerBack, f.PositionCur});
    editor.Tick();
    EXPECT_TRUE(f.Backdrop->Visible && f.RulerBack->Visible);
    EXPECT_TRUE(PictureDrawnAt(editor.F().BackBuffer(), f.DXImageCursor.Find("PositionCur"),
                               static_cast<int>(f.PositionCur->X),
                               static_cast<int>(f.PositionCur->Y)));
}

} // namespace
} // namespace mapedit::testing
