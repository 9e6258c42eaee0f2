/*
 * Drives the editor by held input states, tick by tick, and checks what placing and erasing do to
 * cell codes, cell objects, the sprite count and the beep count. A test builds a fresh
 * TEditorHarness, brings the cursor to a cell, sets the Paste text, holds Place or Erase, and
 * compares the map with hand-worked values. Within a tick the cursor moves first, then the cell is
 * erased, then filled, and many expected numbers rest on that order. The last test holds random
 * states for 3000 ticks, predicts the outcome of each with a small model, and has BrokenInvariant
 * check the whole grid.
 */
#include "editor_harness.h"
#include "map/object_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace mapedit::testing {
namespace {

// Sprite count with no objects on the map and no killed sprites waiting. Tests add live and killed
// objects to it, so one placed object gives 35.
constexpr std::size_t SceneSprites = 34;

// Walks the cursor from cell (1, 1) of an unscrolled view to (column, row).
void WalkTo(TEditorHarness& editor, int column, int row) {
    // Distances are counted from (1, 1), one cell per tick: reaching (3, 2) takes two ticks right
    // and one down.
    editor.Hold(Right, column - 1);
    editor.Hold(Down, row - 1);
    // A failed ASSERT leaves this helper only; the calling test is marked as failed but runs on.
    ASSERT_EQ(editor.Cursor().PosX, column);
    ASSERT_EQ(editor.Cursor().PosY, row);
}

// For tests that look at the map, not the screen: leaving the drawing out keeps their hundreds of
// ticks quick.
void SkipDrawing(TEditorHarness& editor) {
    editor.F().DXSpriteEngine.SurfaceReady = false;
}

// Chooses the code to place as a palette slot press does, restarting the preview's series.
void Choose(TEditorHarness& editor, const std::string& paste) {
    editor.F().WinPaste->PreviewFrame = 0;
    // The text is stored unchecked. One that names no placeable code, such as "47", shows its
    // effect when Place is held.
    editor.Cursor().Paste = paste;
}

// Fills both halves of an occupied cell, code and object, without using the cursor. The picture is
// fixed, so a code other than 1 would still get the picture of code 1.
TEditorObject* PutObject(TMapState& map, int column, int row, std::uint16_t code = 1) {
    map.PutCode(column, row, code);
    return map.CreateCellObject(column, row, "Кирпич");
}

// --- placing ---

struct TPlaceCase {
    // Must match a code's text exactly; it is not parsed as a number.
    const char* Paste;
    int Code;            // 0: nothing is placed
    const char* Picture; // the picture placing gives the object
};

// GoogleTest finds this through the type's namespace and prints it for a failing case instead of
// the struct's raw bytes. The quotes make empty and space-padded texts visible.
void PrintTo(const TPlaceCase& k, std::ostream* os) {
    *os << '"' << k.Paste << '"';
}

// The placeable samples include both ends of the range, 1 and 46. The rejected ones include its
// neighbours 0 and 47, and spellings that a lenient number parser would take for 1. Codes 20 and
// 21 share a picture, so a picture does not identify its code.
const TPlaceCase PlaceCases[] = {
    {"1", 1, "Кирпич"},       {"2", 2, "Лестница"}, {"5", 5, "Огонь0"},    {"14", 14, "Press4"},
    {"15", 15, "Circular1"},  {"16", 16, "ShokV1"}, {"17", 17, "ShokH2"},  {"20", 20, "SceletRest"},
    {"21", 21, "SceletRest"}, {"30", 30, "T8"},     {"39", 39, "Bulets3"}, {"42", 42, "Crown6"},
    {"46", 46, "LBulets0"},   {"47", 0, nullptr},   {"66", 0, nullptr},    {"0", 0, nullptr},
    {"01", 0, nullptr},       {" 1", 0, nullptr},   {"1 ", 0, nullptr},    {"", 0, nullptr},
};

class PlaceTest : public ::testing::TestWithParam<TPlaceCase> {};

TEST_P(PlaceTest, PutsTheObjectOfAnExactCodeTextUnderTheCursor) {
    const TPlaceCase& k = GetParam();
    TEditorHarness editor;
    WalkTo(editor, 3, 2);
    Choose(editor, k.Paste);

    editor.Hold(Place);

    TMapState& map = editor.Map();
    EXPECT_EQ(editor.Platform.Beeps, 0);
    // Code 0 marks an empty cell. The early return is needed because Picture is null in these
    // cases and must not reach Find below.
    if (k.Code == 0) {
        EXPECT_EQ(map.Code(3, 2), 0);
        EXPECT_EQ(map.MapObject(3, 2), nullptr);
        EXPECT_EQ(editor.F().DXSpriteEngine.Count(), SceneSprites);
        return;
    }
    EXPECT_EQ(map.Code(3, 2), k.Code);
    const TEditorObject* object = map.MapObject(3, 2);
    ASSERT_NE(object, nullptr);
    // Compares addresses: the object must point at the catalogue's own picture, not at an equal
    // copy.
    EXPECT_EQ(object->Image, &editor.F().DXImage.Find(k.Picture));
    EXPECT_EQ(object->X, editor.Cursor().X);
    EXPECT_EQ(object->Y, editor.Cursor().Y);
    // Worked by hand, so that an error shared by object and cursor still shows: (3 - 1) * 32 = 64
    // and (2 - 1) * 32 = 32. Column and row differ, so swapped axes fail too.
    EXPECT_EQ(object->X, 64);
    EXPECT_EQ(object->Y, 32);
    EXPECT_EQ(object->Width, 32);
    EXPECT_EQ(object->Height, 32);
    EXPECT_EQ(object->CellX, 3);
    EXPECT_EQ(object->CellY, 2);
    EXPECT_EQ(object->Z(), 1);
    EXPECT_EQ(editor.F().DXSpriteEngine.Count(), SceneSprites + 1);
}

// Without a name generator the cases are numbered by table position, so a row inserted in the
// middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Paste, PlaceTest, ::testing::ValuesIn(PlaceCases));

TEST(Placing, NeverReplacesAnObject) {
    TEditorHarness editor;
    // Nothing has been chosen yet: this places the harness's starting Paste, which the checks
    // below expect to be code 1.
    editor.Hold(Place);
    TEditorObject* brick = editor.Map().MapObject(1, 1);
    ASSERT_NE(brick, nullptr);
    Choose(editor, "2");

    // Five ticks give five attempts on the occupied cell. The same pointer afterwards shows that
    // the brick was not killed and made anew.
    editor.Hold(Place, 5);

    EXPECT_EQ(editor.Map().Code(1, 1), 1);
    EXPECT_EQ(editor.Map().MapObject(1, 1), brick);
    EXPECT_FALSE(brick->Dead());
    EXPECT_EQ(editor.F().DXSpriteEngine.Count(), SceneSprites + 1);
}

TEST(Placing, PlacesIntoEveryCellTheCursorEntersButTheOneItLeaves) {
    TEditorHarness editor;
    // The move comes before the placing, so three ticks fill columns 2 to 4 and leave (1, 1)
    // empty. The two ticks down then fill rows 2 and 3 of column 4.
    editor.Hold(Right | Place, 3);
    editor.Hold(Down | Place, 2);
    const struct {
        int Column;
        int Row;
        bool Occupied;
    } cells[] = {{1, 1, false}, {2, 1, true}, {3, 1, true},  {4, 1, true},
                 {4, 2, true},  {4, 3, true}, {5, 1, false}, {4, 4, false}};
    for (const auto& cell : cells) {
        EXPECT_EQ(editor.Map().Code(cell.Column, cell.Row) != 0, cell.Occupied)
            << cell.Column << "," << cell.Row;
        EXPECT_EQ(editor.Map().MapObject(cell.Column, cell.Row) != nullptr, cell.Occupied)
            << cell.Column << "," << cell.Row;
    }
}

TEST(Placing, PushedAgainstTheMapsEdgePlacesInTheEdgeCell) {
    const struct {
        const char* Name;
        int MenuButton; // the new-map command
        TInputStates Push;
        int Column;
        int Row;
        // Screen pixels, not map pixels: the last visible column is at 31 * 32 = 992 and the last
        // visible row at 19 * 32 = 608, on both map sizes.
        double X;
        double Y;
    } cases[] = {
        {"TopLeft", 3, Left | Up, 1, 1, 0, 0},
        {"BottomRightOfTheSmallestMap", 3, Right | Down, 32, 20, 992, 608},
        {"BottomRightOfTheLargestMap", 8, Right | Down, 128, 80, 992, 608},
        {"TopRightOfTheLargestMap", 8, Right | Up, 128, 1, 992, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Name);
        TEditorHarness editor;
        editor.MenuCommand(k.MenuButton);
        SkipDrawing(editor);
        // 200 ticks exceed the longest walk of 127 steps. Place is held only afterwards, or
        // objects would be left along the way and the sprite count would not fit.
        editor.Hold(k.Push, 200);
        editor.Hold(k.Push | Place);
        const TEditorObject* object = editor.Map().MapObject(k.Column, k.Row);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(editor.Map().Code(k.Column, k.Row), 1);
        EXPECT_EQ(object->X, k.X);
        EXPECT_EQ(object->Y, k.Y);
        EXPECT_EQ(editor.F().DXSpriteEngine.Count(), SceneSprites + 1);
    }
}

TEST(Placing, AfterScrollingTheObjectLiesUnderTheCursorAndIsSavedAtItsCell) {
    TEditorHarness editor;
    editor.MenuCommand(8);
    SkipDrawing(editor);
    editor.Hold(Right, 40);
    editor.Hold(Down, 30);
    // From column 1, 40 steps lead to column 41: 31 cross the 32-column view and 9 scroll it.
    // Downwards, 19 of the 30 steps cross the 20 rows and 11 scroll.
    ASSERT_EQ(editor.Map().ScrollMapX, 9);
    ASSERT_EQ(editor.Map().ScrollMapY, 11);
    Choose(editor, "7");

    editor.Hold(Place);

    const TEditorObject* object = editor.Map().MapObject(41, 31);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->X, editor.Cursor().X);
    EXPECT_EQ(object->Y, editor.Cursor().Y);
    // The cursor rests in the view's last cell: (41 - 1 - 9) * 32 = 992 and (31 - 1 - 11) * 32 =
    // 608.
    EXPECT_EQ(object->X, 992);
    EXPECT_EQ(object->Y, 608);

    editor.MenuCommand(5);
    std::ifstream nlr(editor.Nlr(), std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(nlr), {}};
    // Two bytes per cell and no header: 20480 bytes for this map.
    ASSERT_EQ(bytes.size(), 2u * 128 * 80);
    // Records run row by row from zero: 30 * 128 + 40 = 3880, so the code is in bytes 7760 and
    // 7761, low byte first.
    const std::size_t record = (31 - 1) * 128 + (41 - 1);
    EXPECT_EQ(bytes[2 * record], 7);
    EXPECT_EQ(bytes[2 * record + 1], 0);
    // A single nonzero byte in the whole file means that no other cell was written.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), static_cast<long>(bytes.size()) - 1);

    // It scrolls with the view like every other object.
    editor.Hold(Left | Up, 200);
    // The view is back at the origin, so the object stands at its unscrolled position, 1280 by
    // 960, beyond the visible 1024 by 640.
    EXPECT_EQ(object->X, 40 * 32);
    EXPECT_EQ(object->Y, 30 * 32);
}

// --- erasing ---

TEST(Erasing, KillsTheObjectWithABeepAndFreesItNextTick) {
    TEditorHarness editor;
    TSpriteEngine& engine = editor.F().DXSpriteEngine;
    WalkTo(editor, 2, 2);
    editor.Hold(Place);
    // Fetched before erasing, because the map forgets the object at once. The pointer stays
    // readable until the next tick releases the object.
    TEditorObject* object = editor.Map().MapObject(2, 2);
    ASSERT_NE(object, nullptr);

    editor.Hold(Erase);

    EXPECT_EQ(editor.Platform.Beeps, 1);
    EXPECT_EQ(editor.Map().Code(2, 2), 0);
    EXPECT_EQ(editor.Map().MapObject(2, 2), nullptr);
    // Killed, not destroyed: it is released when the next tick starts.
    EXPECT_TRUE(object->Dead());
    EXPECT_EQ(engine.Count(), SceneSprites + 1);
    EXPECT_EQ(engine.DeadCount(), 1u);

    editor.Tick();
    EXPECT_EQ(engine.Count(), SceneSprites);
    EXPECT_EQ(engine.DeadCount(), 0u);
}

TEST(Erasing, AnEmptyCellStaysSilent) {
    TEditorHarness editor;
    editor.Hold(Erase, 5);
    // The first hold erases on (1, 1) while standing still, this one on columns 2 to 6 while
    // moving.
    editor.Hold(Right | Erase, 5);
    EXPECT_EQ(editor.Platform.Beeps, 0);
    EXPECT_EQ(editor.F().DXSpriteEngine.Count(), SceneSprites);
}

TEST(Erasing, AlongARowBeepsOncePerObject) {
    TEditorHarness editor;
    TMapState& map = editor.Map();
    // Column 1 is left out because the cursor has already moved on when the first erase happens.
    for (int column : {2, 3, 5, 6, 7}) {
        PutObject(map, column, 1);
    }
    map.PutCode(9, 1, 50); // from a map file, without a sprite

    // Twelve ticks take the cursor through columns 2 to 13.
    editor.Hold(Right | Erase, 12);

    // Five objects and the bare code at column 9: a beep depends on the code, not on a sprite.
    EXPECT_EQ(editor.Platform.Beeps, 6);
    for (int column = 1; column <= 13; ++column) {
        EXPECT_EQ(map.Code(column, 1), 0) << column;
        EXPECT_EQ(map.MapObject(column, 1), nullptr) << column;
    }
    editor.Tick();
    EXPECT_EQ(editor.F().DXSpriteEngine.Count(), SceneSprites);
}

TEST(Erasing, TogetherWithPlacingReplacesTheObjectEveryTick) {
    TEditorHarness editor;
    TSpriteEngine& engine = editor.F().DXSpriteEngine;
    editor.Hold(Place);
    TEditorObject* brick = editor.Map().MapObject(1, 1);
    Choose(editor, "2");

    // Erasing empties the cell before placing looks at it, so one tick swaps the brick for a
    // ladder. In the reverse order the cell would end up empty.
    editor.Hold(Erase | Place);
    EXPECT_TRUE(brick->Dead());
    TEditorObject* ladder = editor.Map().MapObject(1, 1);
    ASSERT_NE(ladder, nullptr);
    // The brick is dead but not yet released, so its address cannot have been reused and the
    // comparison means something.
    EXPECT_NE(ladder, brick);
    editor.Hold(Erase | Place, 2);

    // Three ticks with both states held: the first kills the brick, the next two each kill the
    // ladder placed the tick before.
    EXPECT_EQ(editor.Platform.Beeps, 3);
    EXPECT_EQ(editor.Map().Code(1, 1), 2);
    ASSERT_NE(editor.Map().MapObject(1, 1), nullptr);
    EXPECT_EQ(editor.Map().MapObject(1, 1)->Image, &editor.F().DXImage.Find("Лестница"));
    EXPECT_FALSE(editor.Map().MapObject(1, 1)->Dead());
    // The one killed in the last tick still waits for release.
    EXPECT_EQ(engine.Count(), SceneSprites + 2);

    // With nothing to place, the cell is simply erased once.
    Choose(editor, "47");
    editor.Hold(Erase | Place, 3);
    EXPECT_EQ(editor.Platform.Beeps, 4);
    EXPECT_EQ(editor.Map().Code(1, 1), 0);
    EXPECT_EQ(editor.Map().MapObject(1, 1), nullptr);
    // The last ladder is killed in the first of the three ticks and released in the second, so no
    // killed sprite is left to count.
    EXPECT_EQ(engine.Count(), SceneSprites);
}

// Codes above 46 come only from a map file: the cell is occupied but has no sprite.
TEST(Erasing, CodesWithoutAnObjectBlockPlacingAndAreErasedWithABeep) {
    for (const std::uint16_t code : {47, 50, 66, 67, 65535}) {
        SCOPED_TRACE(code);
        TEditorHarness editor;
        TMapState& map = editor.Map();
        map.PutCode(2, 1, code);
        editor.Hold(Right);

        editor.Hold(Place, 3);
        EXPECT_EQ(map.Code(2, 1), code);
        EXPECT_EQ(map.MapObject(2, 1), nullptr);
        EXPECT_EQ(editor.F().DXSpriteEngine.Count(), SceneSprites);

        // The first tick clears the code; the other two find an empty cell and stay silent.
        editor.Hold(Erase, 3);
        EXPECT_EQ(editor.Platform.Beeps, 1);
        EXPECT_EQ(map.Code(2, 1), 0);

        editor.Hold(Place);
        EXPECT_EQ(map.Code(2, 1), 1);
        EXPECT_NE(map.MapObject(2, 1), nullptr);
    }
}

// --- random editing ---

template <typename... Parts> std::string Text(const Parts&... parts) {
    // Parts are streamed in order by a fold expression, so a part can be of whatever type has an
    // output operator.
    std::ostringstream text;
    (text << ... << parts);
    return text.str();
}

// What is broken after a tick on a 128 x 80 map, or nothing when every invariant holds.
std::string BrokenInvariant(TEditorHarness& editor,
                            const std::array<const TPicture*, 47>& placePictures) {
    // The first broken rule is returned, so the later checks can rely on the earlier ones, such as
    // object positions on a scroll already found in range.
    if (editor.F().ErrorBox().Visible()) {
        return "error box: " + editor.F().ErrorBox().Message();
    }
    const TMapState& map = editor.Map();
    const TPositionCur& cursor = editor.Cursor();
    if (cursor.PosX < 1 || cursor.PosX > 128 || cursor.PosY < 1 || cursor.PosY > 80) {
        return Text("cursor cell ", cursor.PosX, ",", cursor.PosY, " off the map");
    }
    // The last scroll positions that still fill the 32 x 20 view: 128 - 32 = 96 and 80 - 20 = 60.
    if (map.ScrollMapX < 0 || map.ScrollMapX > 96 || map.ScrollMapY < 0 || map.ScrollMapY > 60) {
        return Text("view scrolled to ", map.ScrollMapX, ",", map.ScrollMapY);
    }
    if (cursor.X != (cursor.PosX - 1 - map.ScrollMapX) * 32 ||
        cursor.Y != (cursor.PosY - 1 - map.ScrollMapY) * 32 || cursor.X < 0 || cursor.X > 992 ||
        cursor.Y < 0 || cursor.Y > 608) {
        return Text("cursor sprite at ", cursor.X, ",", cursor.Y, " for cell ", cursor.PosX, ",",
                    cursor.PosY);
    }
    // Map pixels, without the scroll: for column 41 this is 1280 even where the cursor sprite
    // stands at 992.
    if (map.CellPixelX != (cursor.PosX - 1) * 32 || map.CellPixelY != (cursor.PosY - 1) * 32) {
        return Text("scratch cell at ", map.CellPixelX, ",", map.CellPixelY);
    }
    std::size_t occupied = 0;
    for (int r = 1; r <= MaxMapHeight; ++r) {
        for (int c = 1; c <= MaxMapWidth; ++c) {
            const std::uint16_t code = map.Code(c, r);
            const TEditorObject* object = map.MapObject(c, r);
            if (code == 0) {
                if (object) {
                    return Text("empty cell ", c, ",", r, " has a sprite");
                }
                continue;
            }
            ++occupied;
            // Placing yields codes up to 46, and this test has no other source. The check must
            // precede the lookup below, since placePictures ends at index 46.
            if (code > 46) {
                return Text("cell ", c, ",", r, " holds code ", code);
            }
            if (!object) {
                return Text("cell ", c, ",", r, " of code ", code, " has no sprite");
            }
            // A dead object still held by the map would be released in the next tick and leave a
            // dangling pointer behind.
            if (object->Dead() || object->CellX != c || object->CellY != r ||
                object->X != (c - 1 - map.ScrollMapX) * 32 ||
                object->Y != (r - 1 - map.ScrollMapY) * 32 || object->Z() != 1 ||
                object->Width != 32 || object->Height != 32 ||
                object->Image != placePictures[code]) {
                return Text("sprite of cell ", c, ",", r, " (code ", code,
                            ") is dead, misplaced or wrong: cell ", object->CellX, ",",
                            object->CellY, " at ", object->X, ",", object->Y);
            }
        }
    }
    const TSpriteEngine& engine = editor.F().DXSpriteEngine;
    // Catches sprites that belong to no cell. With 3 occupied cells and 1 killed object the engine
    // must hold 34 + 3 + 1 = 38.
    if (engine.Count() != SceneSprites + occupied + engine.DeadCount()) {
        return Text(engine.Count(), " sprites for ", occupied, " objects and ", engine.DeadCount(),
                    " killed");
    }
    return {};
}

std::string Describe(TInputStates held, const std::string& paste) {
    std::string text;
    // Indexed by state number, so the order must follow the numbering that StateBit takes.
    const char* names[] = {"up ", "down ", "left ", "right ", "place ", "erase "};
    for (int state = 0; state < 6; ++state) {
        if (held & StateBit(state)) {
            text += names[state];
        }
    }
    return text + "with Paste \"" + paste + "\"";
}

TEST(Editing, RandomHeldStatesKeepTheMapConsistent) {
    // Fixed, so that a failure can be repeated. The standard defines the generator's output but
    // not that of the distributions, so another standard library may walk differently.
    const std::uint32_t seed = 4;
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    const auto chance = [&](double p) { return std::bernoulli_distribution(p)(random); };

    TEditorHarness editor;
    editor.MenuCommand(8);
    SkipDrawing(editor);
    // Indexed by code; entry 0 stays null and is not read, because empty cells are skipped before
    // the lookup.
    std::array<const TPicture*, 47> placePictures{};
    for (int code = 1; code <= 46; ++code) {
        placePictures[static_cast<std::size_t>(code)] = &editor.F().DXImage.Find(
            FindObjectKind(static_cast<std::uint32_t>(code))->PlacePicture);
    }

    TInputStates held = 0;
    int heldFor = 0;
    int furthestScrollX = 0;
    int furthestScrollY = 0;
    int placed = 0;
    // The codes of the whole grid, row by row.
    const auto codes = [&editor] {
        std::vector<std::uint16_t> grid;
        grid.reserve(static_cast<std::size_t>(MaxMapWidth) * MaxMapHeight);
        for (int r = 1; r <= MaxMapHeight; ++r) {
            for (int c = 1; c <= MaxMapWidth; ++c) {
                grid.push_back(editor.Map().Code(c, r));
            }
        }
        return grid;
    };
    // Must use the same row-by-row order as codes: (1, 1) is index 0 and (1, 2) is index
    // MaxMapWidth.
    const auto at = [](int c, int r) {
        return static_cast<std::size_t>(r - 1) * MaxMapWidth + static_cast<std::size_t>(c - 1);
    };
    for (int tick = 0; tick < 3000; ++tick) {
        if (heldFor == 0) {
            // Hold a set of states for a while, so that the cursor makes long walks.
            held = 0;
            for (const int state : {isUp, isDown, isLeft, isRight}) {
                // Directions are drawn independently, so opposite pairs and standing still occur
                // as well.
                held |= chance(0.35) ? StateBit(state) : 0;
            }
            held |= chance(0.4) ? Place : 0;
            held |= chance(0.25) ? Erase : 0;
            heldFor = std::uniform_int_distribution<int>(1, 12)(random);
        }
        --heldFor;
        if (chance(0.05)) {
            // Numbers 47 to 66 name nothing placeable, so about three choices in ten make Place do
            // nothing.
            Choose(editor, std::to_string(std::uniform_int_distribution<int>(1, 66)(random)));
        }
        // Codes, position and beeps must be read before the tick, as the prediction starts from
        // them.
        std::vector<std::uint16_t> expectedCodes = codes();
        const int posX = editor.Cursor().PosX;
        const int posY = editor.Cursor().PosY;
        const int beeps = editor.Platform.Beeps;

        editor.Hold(held);

        SCOPED_TRACE(::testing::Message()
                     << "tick " << tick << ": " << Describe(held, editor.Cursor().Paste));
        ASSERT_EQ(BrokenInvariant(editor, placePictures), "");
        // The cursor moves one cell per held direction, opposite ones cancelling.
        const int dx = (held & Right ? 1 : 0) - (held & Left ? 1 : 0);
        const int dy = (held & Down ? 1 : 0) - (held & Up ? 1 : 0);
        // Clamping works per axis: at (128, 5), Right and Down together still lead to (128, 6).
        const int column = std::clamp(posX + dx, 1, 128);
        const int row = std::clamp(posY + dy, 1, 80);
        ASSERT_EQ(editor.Cursor().PosX, column);
        ASSERT_EQ(editor.Cursor().PosY, row);
        // Only the cursor's new cell changes: erased first, then placed.
        std::uint16_t expected = expectedCodes[at(column, row)];
        int expectedBeeps = beeps;
        if ((held & Erase) && expected != 0) {
            expected = 0;
            ++expectedBeeps;
        }
        const TObjectKind* kind = FindObjectKindByText(editor.Cursor().Paste);
        // Also true for a cell erased just above, which is how holding both states replaces an
        // object. The kind is null for unplaceable texts.
        if ((held & Place) && expected == 0 && kind) {
            expected = kind->Code;
            ++placed;
        }
        expectedCodes[at(column, row)] = expected;
        const std::vector<std::uint16_t> actualCodes = codes();
        const auto differs =
            std::mismatch(actualCodes.begin(), actualCodes.end(), expectedCodes.begin());
        // The message is evaluated only on failure, so the iterators are dereferenced only when
        // they stand on a differing cell. Its arithmetic turns the index back into a column and
        // row counted from 1.
        ASSERT_TRUE(differs.first == actualCodes.end())
            << "cell " << 1 + (differs.first - actualCodes.begin()) % MaxMapWidth << ","
            << 1 + (differs.first - actualCodes.begin()) / MaxMapWidth << " holds "
            << *differs.first << " instead of " << *differs.second;
        ASSERT_EQ(editor.Platform.Beeps, expectedBeeps);
        furthestScrollX = std::max(furthestScrollX, editor.Map().ScrollMapX);
        furthestScrollY = std::max(furthestScrollY, editor.Map().ScrollMapY);
    }
    // The walk did reach the parts it is meant to check.
    EXPECT_GT(furthestScrollX, 10);
    EXPECT_GT(furthestScrollY, 10);
    // These lower bounds depend on the seed and on the order of random draws; an added draw
    // changes the whole walk.
    EXPECT_GT(placed, 100);
    EXPECT_GT(editor.Platform.Beeps, 50);
}

} // namespace
} // namespace mapedit::testing
