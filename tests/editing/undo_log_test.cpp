#include "editing/undo_log.h"

#include "map/map_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

// Sections: the fake map - strokes - whole maps - redo dropped - saved point - memory

namespace mapedit {
namespace {

// ---------------------------------------------------------------------------------------------
// The fake map

// The map's owner as the log sees it: one whole map with its view and cursor.
class TFakeMap : public IUndoTarget {
public:
    explicit TFakeMap(int width = 64, int height = 40) : Map(TWholeMap::Empty(width, height)) {}
    void SetCell(int column, int row, TCellContent content) override {
        Map.SetCell(column, row, content);
        ++CellsSet;
    }
    TWholeMap CaptureMap() const override { return Map; }
    void ReplaceMap(const TWholeMap& map) override {
        Map = map;
        ++MapsReplaced;
    }

    TWholeMap Map;
    int CellsSet = 0;
    int MapsReplaced = 0;
};

constexpr TCellContent Empty{0, TCellPicture::Loaded};
constexpr TCellContent LoadedFire{5, TCellPicture::Loaded};
constexpr TCellContent PlacedFire{5, TCellPicture::Placed};
constexpr TCellContent Brick{1, TCellPicture::Placed};

// A cell changed by placing or erasing, told to the log as the cursor tells it.
void Change(TUndoLog& log, TFakeMap& map, int column, int row, TCellContent after) {
    const TCellContent before = map.Map.Cell(column, row);
    map.Map.SetCell(column, row, after);
    log.CellChanged(column, row, before, after);
}

// A map as a load leaves it: every third cell a loaded fire, scrolled, the cursor somewhere.
TWholeMap LoadedMap(int width, int height) {
    TWholeMap map = TWholeMap::Empty(width, height);
    for (int r = 1; r <= height; ++r) {
        for (int c = 1; c <= width; ++c) {
            if ((c + r) % 3 == 0) {
                map.SetCell(c, r, LoadedFire);
            }
        }
    }
    map.ScrollMapX = width - 32;
    map.ScrollMapY = height - 20;
    map.CursorColumn = width;
    map.CursorRow = height;
    map.CursorX = 992;
    map.CursorY = 608;
    return map;
}

// ---------------------------------------------------------------------------------------------
// Strokes

TEST(UndoLogTest, PictureNamesFollowTheWayTheObjectCame) {
    EXPECT_EQ(CellPictureName(LoadedFire), "Огонь1");
    EXPECT_EQ(CellPictureName(PlacedFire), "Огонь0");
    EXPECT_EQ(CellPictureName({20, TCellPicture::Placed}), "SceletRest");
    EXPECT_EQ(CellPictureName(Empty), "");
    EXPECT_EQ(CellPictureName({300, TCellPicture::Placed}), "");
}

// A run of 40 cells painted while the view scrolls, with an erase of loaded fires on the way
// and one loaded fire erased and placed again (so its picture changes): one step, undone and
// redone exactly, with the view and cursor left where they are.
TEST(UndoLogTest, StrokeWhileScrollingIsOneStepUndoneAndRedoneExactly) {
    TFakeMap map;
    map.Map = LoadedMap(64, 40);
    map.Map.ScrollMapX = 0;
    const TWholeMap before = map.Map;
    TUndoLog log;
    for (int c = 1; c <= 40; ++c) {
        if (map.Map.Cell(c, 5).Code != 0) {
            Change(log, map, c, 5, Empty); // erase, then place in the same tick
        }
        Change(log, map, c, 5, c % 2 ? PlacedFire : Brick);
        if (c > 32) {
            ++map.Map.ScrollMapX; // the view scrolls with the cursor
        }
        map.Map.CursorColumn = c;
    }
    log.EndStroke();
    const TWholeMap after = map.Map;
    ASSERT_EQ(log.UndoSteps(), 1u);

    ASSERT_TRUE(log.Undo(map));
    TWholeMap expected = before;
    expected.ScrollMapX = after.ScrollMapX;
    expected.CursorColumn = after.CursorColumn;
    EXPECT_EQ(map.Map, expected);
    EXPECT_EQ(CellPictureName(map.Map.Cell(1, 5)), "Огонь1") << "the loaded picture is back";
    EXPECT_EQ(map.MapsReplaced, 0);

    ASSERT_TRUE(log.Redo(map));
    EXPECT_EQ(map.Map, after);
    EXPECT_EQ(CellPictureName(map.Map.Cell(1, 5)), "Огонь0");
    EXPECT_FALSE(log.CanRedo());
}

TEST(UndoLogTest, StrokesAreSeparatedByTheirEnd) {
    TFakeMap map;
    TUndoLog log;
    Change(log, map, 1, 1, Brick);
    log.EndStroke();
    log.EndStroke(); // a tick with nothing held ends nothing more
    Change(log, map, 2, 1, Brick);
    log.EndStroke();
    EXPECT_EQ(log.UndoSteps(), 2u);
    ASSERT_TRUE(log.Undo(map));
    EXPECT_EQ(map.Map.Cell(1, 1), Brick);
    EXPECT_EQ(map.Map.Cell(2, 1), Empty);
}

TEST(UndoLogTest, UndoWhileAStrokeIsOpenTakesTheStrokeBack) {
    TFakeMap map;
    TUndoLog log;
    Change(log, map, 3, 3, Brick);
    EXPECT_TRUE(log.CanUndo());
    ASSERT_TRUE(log.Undo(map));
    EXPECT_EQ(map.Map.Cell(3, 3), Empty);
    EXPECT_TRUE(log.CanRedo());
}

TEST(UndoLogTest, NothingToUndoOrRedoLeavesTheMapAlone) {
    TFakeMap map;
    TUndoLog log;
    EXPECT_FALSE(log.Undo(map));
    EXPECT_FALSE(log.Redo(map));
    EXPECT_EQ(map.CellsSet + map.MapsReplaced, 0);
}

// A stroke that puts back what it took (a placed fire erased and placed again) changed nothing:
// it is no step, and it keeps the redo steps.
TEST(UndoLogTest, StrokeThatChangedNothingIsNoStep) {
    TFakeMap map;
    TUndoLog log;
    Change(log, map, 1, 1, PlacedFire);
    log.EndStroke();
    ASSERT_TRUE(log.Undo(map));
    ASSERT_TRUE(log.Redo(map));
    ASSERT_TRUE(log.Undo(map));
    Change(log, map, 2, 2, Brick);
    Change(log, map, 2, 2, Empty);
    log.EndStroke();
    EXPECT_EQ(log.UndoSteps(), 0u);
    EXPECT_TRUE(log.CanRedo());
}

// ---------------------------------------------------------------------------------------------
// Whole maps

// A new map and then a load, each over the map before it: undoing brings back each earlier map
// with its size, placed pictures, view and cursor; redoing brings the later one back.
TEST(UndoLogTest, NewMapAndLoadAreUndoneAndRedoneWhole) {
    TFakeMap map;
    map.Map = LoadedMap(128, 80);
    TUndoLog log;
    Change(log, map, 127, 80, Empty);
    Change(log, map, 127, 80, PlacedFire);
    log.EndStroke();
    const TWholeMap edited = map.Map;

    const auto replace = [&](const TWholeMap& next) {
        TWholeMap before = map.CaptureMap();
        map.ReplaceMap(next);
        log.PushWholeMap(before);
    };
    replace(TWholeMap::Empty(32, 20)); // "Новая карта 32х20"
    const TWholeMap fresh = map.Map;
    replace(LoadedMap(64, 40)); // "Загрузить карту"
    const TWholeMap loaded = map.Map;

    ASSERT_TRUE(log.Undo(map));
    EXPECT_EQ(map.Map, fresh);
    ASSERT_TRUE(log.Undo(map));
    EXPECT_EQ(map.Map, edited);
    EXPECT_EQ(CellPictureName(map.Map.Cell(127, 80)), "Огонь0");
    ASSERT_TRUE(log.Redo(map));
    EXPECT_EQ(map.Map, fresh);
    ASSERT_TRUE(log.Redo(map));
    EXPECT_EQ(map.Map, loaded);
    // Back and forth again: each swap keeps the other map whole.
    ASSERT_TRUE(log.Undo(map));
    ASSERT_TRUE(log.Undo(map));
    ASSERT_TRUE(log.Undo(map));
    EXPECT_EQ(map.Map.Cell(127, 80), LoadedFire);
    ASSERT_TRUE(log.Redo(map));
    EXPECT_EQ(map.Map, edited);
}

TEST(UndoLogTest, WholeMapStepEndsAnOpenStroke) {
    TFakeMap map;
    TUndoLog log;
    Change(log, map, 1, 1, Brick);
    TWholeMap before = map.CaptureMap();
    map.ReplaceMap(TWholeMap::Empty(32, 20));
    log.PushWholeMap(before);
    EXPECT_EQ(log.UndoSteps(), 2u);
    ASSERT_TRUE(log.Undo(map));
    EXPECT_EQ(map.Map.Cell(1, 1), Brick);
}

// ---------------------------------------------------------------------------------------------
// Redo dropped

TEST(UndoLogTest, NewChangeAfterUndoDropsTheRedoSteps) {
    struct TCase {
        const char* Name;
        bool WholeMap;
    };
    for (const TCase& test : {TCase{"a stroke", false}, TCase{"a new map", true}}) {
        SCOPED_TRACE(test.Name);
        TFakeMap map;
        TUndoLog log;
        Change(log, map, 1, 1, Brick);
        log.EndStroke();
        Change(log, map, 2, 1, Brick);
        log.EndStroke();
        ASSERT_TRUE(log.Undo(map));
        ASSERT_TRUE(log.Undo(map));
        if (test.WholeMap) {
            TWholeMap before = map.CaptureMap();
            map.ReplaceMap(TWholeMap::Empty(32, 20));
            log.PushWholeMap(before);
        } else {
            Change(log, map, 5, 5, Brick);
            log.EndStroke();
        }
        EXPECT_FALSE(log.CanRedo());
        EXPECT_FALSE(log.Redo(map));
        EXPECT_EQ(log.UndoSteps(), 1u);
    }
}

// ---------------------------------------------------------------------------------------------
// Saved point

TEST(UndoLogTest, UnsavedChangesFollowTheSavedPoint) {
    TFakeMap map;
    TUndoLog log;
    EXPECT_FALSE(log.HasUnsavedChanges()) << "the empty map at start has nothing to lose";
    Change(log, map, 1, 1, Brick);
    EXPECT_TRUE(log.HasUnsavedChanges()) << "an open stroke";
    log.EndStroke();
    log.MarkSaved();
    EXPECT_FALSE(log.HasUnsavedChanges());
    Change(log, map, 2, 1, Brick);
    log.EndStroke();
    EXPECT_TRUE(log.HasUnsavedChanges());
    ASSERT_TRUE(log.Undo(map));
    EXPECT_FALSE(log.HasUnsavedChanges()) << "undone back to the saved map";
    ASSERT_TRUE(log.Undo(map));
    EXPECT_TRUE(log.HasUnsavedChanges());
    ASSERT_TRUE(log.Redo(map));
    EXPECT_FALSE(log.HasUnsavedChanges());
    // The saved map is a redo step that a new change drops: it cannot come back.
    ASSERT_TRUE(log.Undo(map));
    Change(log, map, 3, 1, Brick);
    log.EndStroke();
    ASSERT_TRUE(log.Undo(map));
    EXPECT_TRUE(log.HasUnsavedChanges());
}

// ---------------------------------------------------------------------------------------------
// Memory

TEST(UndoLogTest, ThousandStrokesAreKeptAndUndoneToTheFirst) {
    TFakeMap map(128, 80);
    const TWholeMap start = map.Map;
    TUndoLog log;
    for (int step = 0; step < 1000; ++step) {
        // 40-cell runs over the whole map, each cell painted, then erased a thousand steps on
        for (int i = 0; i < 40; ++i) {
            const int cell = (step * 40 + i) % (128 * 80);
            const int c = cell % 128 + 1;
            const int r = cell / 128 + 1;
            Change(log, map, c, r, map.Map.Cell(c, r).Code ? Empty : Brick);
        }
        log.EndStroke();
    }
    EXPECT_EQ(log.UndoSteps(), 1000u);
    while (log.Undo(map)) {
    }
    EXPECT_EQ(map.Map, start);
}

// Whatever is done, the counted bytes never pass the budget and the newest steps stay usable:
// the longest strokes there can be, whole full maps of codes that share nothing, and a great
// many one-cell strokes.
TEST(UndoLogTest, MemoryStaysUnderTheBudgetWhateverIsDone) {
    enum class TWork { LongestStrokes, FullMaps, TinyStrokes, UndoRedoFullMaps };
    for (const TWork work :
         {TWork::LongestStrokes, TWork::FullMaps, TWork::TinyStrokes, TWork::UndoRedoFullMaps}) {
        SCOPED_TRACE(static_cast<int>(work));
        TFakeMap map(128, 80);
        TUndoLog log;
        std::mt19937 random(7);
        std::size_t most = 0;
        const int steps = work == TWork::TinyStrokes ? 200000 : 800;
        for (int step = 0; step < steps; ++step) {
            switch (work) {
            case TWork::LongestStrokes:
                for (int r = 1; r <= 80; ++r) {
                    for (int c = 1; c <= 128; ++c) {
                        Change(log, map, c, r,
                               {static_cast<std::uint16_t>(random() % 60000 + 1),
                                TCellPicture::Placed});
                    }
                }
                log.EndStroke();
                break;
            case TWork::FullMaps:
            case TWork::UndoRedoFullMaps: {
                TWholeMap next = TWholeMap::Empty(128, 80);
                for (std::uint16_t& code : next.Codes) {
                    code = static_cast<std::uint16_t>(random());
                }
                TWholeMap before = map.CaptureMap();
                map.ReplaceMap(next);
                log.PushWholeMap(before);
                if (work == TWork::UndoRedoFullMaps && step % 3 == 0) {
                    log.Undo(map);
                    log.Undo(map);
                    log.Redo(map);
                }
                break;
            }
            case TWork::TinyStrokes:
                Change(log, map, step % 128 + 1, 1, {static_cast<std::uint16_t>(step / 128 % 2)});
                log.EndStroke();
                break;
            }
            most = std::max(most, log.MemoryBytes());
            ASSERT_LE(log.MemoryBytes(), log.BudgetBytes()) << "after step " << step;
        }
        EXPECT_GT(most, log.BudgetBytes() / 2) << "the work filled the budget";
        const TWholeMap last = map.Map;
        ASSERT_TRUE(log.Undo(map));
        ASSERT_TRUE(log.Redo(map));
        EXPECT_EQ(map.Map, last);
    }
}

TEST(UndoLogTest, OldestStepsGoFirstWhenTheBudgetIsFull) {
    TFakeMap map(128, 80);
    TUndoLog log(400 * 1024); // room for some twenty full maps beside the stroke buffers
    for (int step = 1; step <= 60; ++step) {
        // A full map of objects without runs: one byte a cell.
        TWholeMap next = TWholeMap::Empty(128, 80);
        for (std::size_t i = 0; i < next.Codes.size(); ++i) {
            next.Codes[i] = static_cast<std::uint16_t>((i + step) % 46 + 1);
        }
        TWholeMap before = map.CaptureMap();
        map.ReplaceMap(next);
        log.PushWholeMap(before);
    }
    const std::size_t kept = log.UndoSteps();
    EXPECT_LT(kept, 60u);
    EXPECT_GT(kept, 10u);
    while (log.Undo(map)) {
    }
    // The oldest map still reachable is the one after the steps that went.
    EXPECT_EQ(map.Map.Codes.front(), (60 - kept) % 46 + 1);
}

// Whole maps are kept packed: every kind of map comes back exactly, however it packs (runs,
// single cells, codes of 255 and more, the packing's own marker values, pictures of either kind
// and codes without an object).
TEST(UndoLogTest, WholeMapsOfEveryKindComeBackExactly) {
    std::mt19937 random(3);
    std::vector<TWholeMap> maps;
    maps.push_back(TWholeMap::Empty(32, 20));
    maps.push_back(LoadedMap(128, 80));
    for (const std::uint16_t highest : {std::uint16_t{66}, std::uint16_t{65535}}) {
        TWholeMap map = TWholeMap::Empty(128, 80);
        for (int r = 1; r <= 80; ++r) {
            for (int c = 1; c <= 128; ++c) {
                // Runs of every length beside single cells, both pictures.
                const std::uint16_t code = r % 4 == 0
                                               ? static_cast<std::uint16_t>(c / (r % 9 + 1))
                                               : static_cast<std::uint16_t>(random() % highest);
                // An empty cell has no picture to keep.
                const bool placed = random() % 2 != 0 && code != 0;
                map.SetCell(c, r, {code, placed ? TCellPicture::Placed : TCellPicture::Loaded});
            }
        }
        map.SetCell(1, 1, {255, TCellPicture::Placed});
        map.SetCell(2, 1, {65535, TCellPicture::Placed});
        map.SetCell(3, 1, {254, TCellPicture::Loaded});
        maps.push_back(map);
    }
    TWholeMap narrow = TWholeMap::Empty(1, 80);
    narrow.SetCell(1, 80, {255, TCellPicture::Loaded});
    maps.push_back(narrow);

    TFakeMap target(128, 80);
    TUndoLog log;
    for (const TWholeMap& map : maps) {
        TWholeMap before = target.CaptureMap();
        target.ReplaceMap(map);
        log.PushWholeMap(before);
    }
    for (std::size_t i = maps.size(); i-- > 0;) {
        ASSERT_EQ(target.Map, maps[i]) << "map " << i;
        ASSERT_TRUE(log.Undo(target));
    }
    for (const TWholeMap& map : maps) {
        ASSERT_TRUE(log.Redo(target));
        ASSERT_EQ(target.Map, map);
    }
}

// A thousand whole maps of the editor's own objects (codes 1..66, either picture, no two cells
// alike in a row) are all kept under the default budget.
TEST(UndoLogTest, ThousandFullMapsOfObjectsAreKept) {
    TFakeMap map(128, 80);
    TUndoLog log;
    std::mt19937 random(5);
    for (int step = 0; step < 1000; ++step) {
        TWholeMap next = TWholeMap::Empty(128, 80);
        for (std::size_t i = 0; i < next.Codes.size(); ++i) {
            next.Codes[i] = static_cast<std::uint16_t>(random() % 66 + 1);
        }
        next.Placed.resize(next.Codes.size());
        for (std::size_t i = 0; i < next.Codes.size(); ++i) {
            next.Placed[i] = random() % 2 != 0;
        }
        TWholeMap before = map.CaptureMap();
        map.ReplaceMap(next);
        log.PushWholeMap(before);
    }
    EXPECT_EQ(log.UndoSteps(), 1000u);
    EXPECT_LE(log.MemoryBytes(), log.BudgetBytes());
}

} // namespace
} // namespace mapedit
