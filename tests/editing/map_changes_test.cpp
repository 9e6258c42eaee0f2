#include "editor_harness.h"
#include "map/object_catalogue.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// What the map's owner tells about changes, and how a whole map goes back: the seams that a
// record of edits builds on.

namespace mapedit {

void PrintTo(const TCellChange& c, std::ostream* os) {
    *os << "(" << c.Column << ", " << c.Row << ") " << c.OldCode << " -> " << c.NewCode;
}

namespace testing {
namespace {

// A stroke that places, moves, erases and places over again reports every change of a code, in
// order, and nothing for held buttons that change nothing.
TEST(MapChanges, EveryPlaceAndEraseOfAStrokeIsReported) {
    TEditorHarness editor;
    std::vector<TCellChange> changes;
    editor.Map().CellChanged = [&](const TCellChange& change) { changes.push_back(change); };
    // A string, not a literal: GCC 12 at -O3 takes the literal's assignment for an overlapping
    // copy (-Wrestrict, GCC bug 105329).
    editor.Cursor().Paste = std::string("2");

    editor.Hold(Place, 2);         // (1, 1); the second tick finds it occupied
    editor.Hold(Place | Right, 2); // (2, 1), (3, 1)
    editor.Hold(Erase);            // (3, 1)
    editor.Hold(Erase | Place);    // erased nothing; places again in the same tick
    editor.Hold(Erase | Place);    // erases and places in one tick
    editor.Hold(Erase | Left, 3);  // (2, 1), (1, 1), then (1, 1) is empty

    // Every object here was placed, so it shows the placing picture; an empty cell the loaded
    // one.
    constexpr TCellPicture L = TCellPicture::Loaded;
    constexpr TCellPicture P = TCellPicture::Placed;
    const std::vector<TCellChange> expected = {
        {1, 1, 0, 2, L, P}, {2, 1, 0, 2, L, P}, {3, 1, 0, 2, L, P},
        {3, 1, 2, 0, P, L}, {3, 1, 0, 2, L, P}, {3, 1, 2, 0, P, L},
        {3, 1, 0, 2, L, P}, {2, 1, 2, 0, P, L}, {1, 1, 2, 0, P, L},
    };
    EXPECT_EQ(changes, expected);
    EXPECT_EQ(editor.Platform.Beeps, 4) << "one beep for each erase";
}

// A snapshot taken of a scrolled map with objects puts back the same codes, view and screen
// after another map has replaced it.
TEST(MapChanges, ASnapshotBringsBackTheWholeMapAndItsView) {
    TEditorHarness editor;
    editor.F().SpeedButton7Click(); // 64 x 40
    // A string, not a literal: GCC 12 at -O3 takes the literal's assignment for an overlapping
    // copy (-Wrestrict, GCC bug 105329).
    editor.Cursor().Paste = std::string("1");
    editor.Hold(Place | Right | Down, 40); // a diagonal of objects, the view scrolled
    ASSERT_GT(editor.Map().ScrollMapX, 0);
    ASSERT_GT(editor.Map().ScrollMapY, 0);
    const TMapSnapshot snapshot = editor.Map().Snapshot();
    const std::size_t sprites = editor.F().DXSpriteEngine.Count();

    editor.F().SpeedButton8Click();
    editor.Map().ReplaceMap(snapshot);
    editor.Tick();

    EXPECT_EQ(editor.Map().MapWidth, 64);
    EXPECT_EQ(editor.Map().MapHeight, 40);
    EXPECT_EQ(editor.Map().ScrollMapX, snapshot.ScrollMapX);
    EXPECT_EQ(editor.Map().ScrollMapY, snapshot.ScrollMapY);
    for (int r = 1; r <= MaxMapHeight; ++r) {
        for (int c = 1; c <= MaxMapWidth; ++c) {
            ASSERT_EQ(editor.Map().Code(c, r), r <= 40 && c <= 64 ? snapshot.Codes(c, r) : 0)
                << c << ", " << r;
        }
    }
    EXPECT_EQ(editor.F().DXSpriteEngine.Count(), sprites);
    // Every object sprite stands where the view puts its cell.
    for (int r = 1; r <= 40; ++r) {
        for (int c = 1; c <= 64; ++c) {
            if (const TEditorObject* object = editor.Map().MapObject(c, r)) {
                EXPECT_EQ(object->X, (c - 1 - snapshot.ScrollMapX) * CellSize);
                EXPECT_EQ(object->Y, (r - 1 - snapshot.ScrollMapY) * CellSize);
            }
        }
    }
}

} // namespace
} // namespace testing
} // namespace mapedit
