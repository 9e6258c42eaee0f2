#include "editor_harness.h"
#include "map/map_files.h"
#include "map/object_catalogue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Undo and redo in the editor: strokes, new maps and loads taken back and made again through the
// keys, with every cell showing the picture it showed.
//
// Sections: fixtures - strokes - whole maps - keys

namespace mapedit::testing {
namespace {

// ---------------------------------------------------------------------------------------------
// Fixtures

// What the user sees of a map: size, view, cursor, and each cell's code with the name of the
// picture its sprite shows ("" for none).
struct TSeenMap {
    int Width = 0;
    int Height = 0;
    int ScrollMapX = 0;
    int ScrollMapY = 0;
    int PosX = 0;
    int PosY = 0;
    double CursorX = 0;
    double CursorY = 0;
    std::vector<std::uint16_t> Codes;
    std::vector<std::string> Pictures;
    bool operator==(const TSeenMap&) const = default;
};

TSeenMap Seen(TEditorHarness& editor) {
    TSeenMap seen;
    const TMapState& map = editor.Map();
    seen.Width = map.MapWidth;
    seen.Height = map.MapHeight;
    seen.ScrollMapX = map.ScrollMapX;
    seen.ScrollMapY = map.ScrollMapY;
    seen.PosX = editor.Cursor().PosX;
    seen.PosY = editor.Cursor().PosY;
    seen.CursorX = editor.Cursor().X;
    seen.CursorY = editor.Cursor().Y;
    for (int r = 1; r <= MaxMapHeight; ++r) {
        for (int c = 1; c <= MaxMapWidth; ++c) {
            seen.Codes.push_back(map.Code(c, r));
            const TEditorObject* object = map.MapObject(c, r);
            seen.Pictures.push_back(object ? std::string(object->Image->Name()) : std::string());
            if (object) {
                // The sprite stands where its cell is in the view.
                EXPECT_EQ(object->X, (c - 1 - map.ScrollMapX) * CellSize) << c << ", " << r;
                EXPECT_EQ(object->Y, (r - 1 - map.ScrollMapY) * CellSize) << c << ", " << r;
            }
        }
    }
    return seen;
}

// The same with the cursor and view taken from `view`: what undoing a stroke shows.
TSeenMap WithViewOf(TSeenMap map, const TSeenMap& view) {
    map.ScrollMapX = view.ScrollMapX;
    map.ScrollMapY = view.ScrollMapY;
    map.PosX = view.PosX;
    map.PosY = view.PosY;
    map.CursorX = view.CursorX;
    map.CursorY = view.CursorY;
    return map;
}

// A 64 x 40 pair on disk with loaded fires (code 5, whose loaded picture differs from the
// placed one) along row 3, loaded into the editor.
void LoadFires(TEditorHarness& editor) {
    TMapGrid<std::uint16_t> codes;
    for (int c = 1; c <= 64; c += 3) {
        codes(c, 3) = 5;
    }
    codes(64, 40) = 300; // a code without an object
    ASSERT_TRUE(SaveMapPair(editor.Folder, {64, 40, codes}).Ok());
    editor.MenuCommand(4);
    ASSERT_EQ(editor.Map().MapWidth, 64);
}

void Undo(TEditorHarness& editor) {
    editor.Key(TKey::Undo);
    editor.Tick(); // let the engine release what the step killed
}
void Redo(TEditorHarness& editor) {
    editor.Key(TKey::Redo);
    editor.Tick();
}

// ---------------------------------------------------------------------------------------------
// Strokes

// A run along row 3 while the view scrolls: erases and places loaded fires as it goes (erase and
// place held together), so every fire now shows the placing picture. One step: undone, the
// loaded pictures are back and the view stays scrolled; redone, the run is back exactly.
TEST(FormUndo, StrokeWhileScrollingIsUndoneAndRedoneExactly) {
    TEditorHarness editor;
    LoadFires(editor);
    editor.Cursor().Paste = "5";
    editor.Hold(Down, 2); // row 3
    const TSeenMap before = Seen(editor);
    ASSERT_EQ(before.Pictures[2 * MaxMapWidth], "Огонь1");

    editor.Hold(Erase | Place | Right, 40);
    editor.Tick();
    const TSeenMap after = Seen(editor);
    ASSERT_GT(after.ScrollMapX, 0) << "the view scrolled during the stroke";
    ASSERT_EQ(after.Pictures[2 * MaxMapWidth + 3], "Огонь0") << "a loaded fire, placed again";
    ASSERT_EQ(editor.F().UndoLog().UndoSteps(), 2u) << "the load and the stroke";

    Undo(editor);
    EXPECT_EQ(Seen(editor), WithViewOf(before, after));
    Redo(editor);
    EXPECT_EQ(Seen(editor), after);
    Undo(editor);
    const std::size_t sprites = editor.F().DXSpriteEngine.Count();
    Redo(editor);
    Undo(editor);
    EXPECT_EQ(editor.F().DXSpriteEngine.Count(), sprites) << "undo and redo leave no sprite behind";
}

// Strokes are separated by a tick with neither place nor erase held; a new change after an undo
// drops the redo steps.
TEST(FormUndo, StrokesAreStepsAndANewChangeDropsRedo) {
    TEditorHarness editor;
    editor.Cursor().Paste = "1";
    editor.Hold(Place | Right, 3); // (2..4, 1)
    editor.Tick();
    editor.Hold(Place | Down, 3); // (4, 2..4)
    editor.Tick();
    ASSERT_EQ(editor.F().UndoLog().UndoSteps(), 2u);

    Undo(editor);
    EXPECT_EQ(editor.Map().Code(4, 3), 0);
    EXPECT_EQ(editor.Map().Code(3, 1), 1) << "only the newest stroke went";
    EXPECT_TRUE(editor.F().UndoLog().CanRedo());

    editor.Hold(Place | Left); // (3, 4): a new stroke
    editor.Tick();
    EXPECT_FALSE(editor.F().UndoLog().CanRedo());
    Redo(editor);
    EXPECT_EQ(editor.Map().Code(4, 3), 0) << "the dropped stroke does not come back";
    EXPECT_EQ(editor.Map().Code(3, 4), 1);
}

// ---------------------------------------------------------------------------------------------
// Whole maps

// Undoing a new map and a load brings back the map before each with its size, view and cursor;
// redoing them makes them again.
TEST(FormUndo, NewMapAndLoadAreUndoneWithSizeViewAndCursor) {
    TEditorHarness editor;
    LoadFires(editor);
    editor.Cursor().Paste = "1";
    editor.Hold(Place | Right | Down, 36); // scrolled on both axes, a diagonal placed
    editor.Tick();
    const TSeenMap edited = Seen(editor);
    ASSERT_GT(edited.ScrollMapX, 0);
    ASSERT_GT(edited.ScrollMapY, 0);

    editor.MenuCommand(8); // 128 x 80
    const TSeenMap fresh = Seen(editor);
    ASSERT_EQ(fresh.Width, 128);
    Undo(editor);
    EXPECT_EQ(Seen(editor), edited);
    Redo(editor);
    EXPECT_EQ(Seen(editor), fresh);
    Undo(editor);

    // A load over the edited map, then undone: the edited map with its placed pictures.
    TMapGrid<std::uint16_t> codes;
    codes(2, 2) = 42;
    ASSERT_TRUE(SaveMapPair(editor.Folder, {40, 30, codes}).Ok());
    editor.MenuCommand(4);
    const TSeenMap loaded = Seen(editor);
    ASSERT_EQ(loaded.Width, 40);
    ASSERT_EQ(loaded.Pictures[MaxMapWidth + 1], "Crown4");
    Undo(editor);
    EXPECT_EQ(Seen(editor), edited);
    Redo(editor);
    EXPECT_EQ(Seen(editor), loaded);

    // Back to the start-up map through every step.
    while (editor.F().UndoLog().CanUndo()) {
        Undo(editor);
    }
    EXPECT_EQ(editor.Map().MapWidth, 32);
    EXPECT_EQ(editor.Map().MapHeight, 20);
}

// A load that fails is no step.
TEST(FormUndo, FailedLoadIsNoStep) {
    TEditorHarness editor;
    editor.Key(TKey::Escape);
    editor.ClickMenu(4); // no pair in the folder
    ASSERT_TRUE(editor.F().ErrorBox().Visible());
    EXPECT_FALSE(editor.F().UndoLog().CanUndo());
}

// ---------------------------------------------------------------------------------------------
// Keys

// With Ctrl held, place and erase do nothing (Ctrl+Z is no place), and the cursor still moves.
TEST(FormUndo, CtrlKeepsPlaceAndEraseFromActing) {
    TEditorHarness editor;
    editor.Cursor().Paste = "1";
    editor.Hold(Place);
    editor.Tick();
    editor.Hold(Ctrl | Erase);
    editor.Hold(Ctrl | Place | Right);
    editor.Tick();
    EXPECT_EQ(editor.Map().Code(1, 1), 1) << "not erased";
    EXPECT_EQ(editor.Map().Code(2, 1), 0) << "not placed";
    EXPECT_EQ(editor.Cursor().PosX, 2);
    EXPECT_EQ(editor.Platform.Beeps, 0);
    EXPECT_EQ(editor.F().UndoLog().UndoSteps(), 1u);

    // Ctrl let go before Z: the Z still held places nothing until it is let go too.
    editor.Key(TKey::Undo);
    editor.Hold(Place, 3);
    EXPECT_EQ(editor.Map().Code(2, 1), 0);
    editor.Tick();
    editor.Hold(Place);
    EXPECT_EQ(editor.Map().Code(2, 1), 1);
}

// Undo and redo act while editing only: with the menu open (or the error box over it) the keys
// do nothing.
TEST(FormUndo, KeysActOnlyWhileEditing) {
    TEditorHarness editor;
    // A string, not a literal: GCC 12 at -O3 takes the literal's assignment for an overlapping
    // copy (-Wrestrict, GCC bug 105329).
    editor.Cursor().Paste = std::string("1");
    editor.Hold(Place);
    editor.Tick();
    editor.Key(TKey::Escape);
    editor.Key(TKey::Undo);
    EXPECT_EQ(editor.Map().Code(1, 1), 1);
    editor.ClickMenu(1);
    editor.Key(TKey::Undo);
    EXPECT_EQ(editor.Map().Code(1, 1), 0);
    editor.Key(TKey::Undo); // nothing more to undo
    editor.Key(TKey::Redo);
    EXPECT_EQ(editor.Map().Code(1, 1), 1);
}

} // namespace
} // namespace mapedit::testing
