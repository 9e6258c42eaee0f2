/*
 * Checks the editor form's fixed scene: where sprites start, which pictures they use, the order in
 * which they are drawn and updated, the start-up defaults, the pixels that reach the screen and
 * what closing leaves behind. Two tables feed the parameterised tests for sprites and backgrounds.
 * Each test builds an editor or form of its own, so no state passes from one to the next. The
 * pixel tests steer the editor with keys and mouse, then compare the screen with the pictures' own
 * pixels. Positions are in screen pixels, while map cells and palette slots count from 1.
 */
#include "editor_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mapedit::testing {
namespace {

// The list comes back by reference because the tests compare the address of a found picture with a
// sprite's Image, and pictures in a copy would have other addresses. Any name besides "ItemList"
// and "DXImage" ends up at DXImageCursor, so a misspelt name in the table searches that list.
const TPictureList& ListNamed(const TForm1& form, const std::string& name) {
    if (name == "ItemList") {
        return form.ItemList;
    }
    return name == "DXImage" ? form.DXImage : form.DXImageCursor;
}

// Pixels are 16-bit 5-6-5 values, so the transparent colour is converted before the comparison. A
// picture without transparency counts as opaque throughout, even where a pixel happens to equal
// that colour.
bool Opaque(const TPicture& picture, int x, int y) {
    return !picture.Transparent() || picture.Pixel(x, y) != ToRgb565(picture.TransparentColor());
}

// Opaque pixels of `picture` drawn at (left, top) that the screen does not show.
int HiddenPixels(const TBackBuffer& screen, const TPicture& picture, int left, int top) {
    int hidden = 0;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            // Transparent pixels are skipped, as whatever lies below may show there. A result of 0
            // therefore means that nothing visibly covers the picture, though a cover of exactly
            // the same colour would go unnoticed.
            if (Opaque(picture, x, y) && screen.At(left + x, top + y) != picture.Pixel(x, y)) {
                ++hidden;
            }
        }
    }
    return hidden;
}

// --- the sprites FormCreate builds ---

struct TSceneImage {
    const char* Name;
    // A function rather than a pointer to the sprite: the table is built before any form exists,
    // and each test looks the sprite up in its own form.
    TImageSprite* (*Get)(TForm1&);
    double X;
    double Y;
    int Z;
    const char* List;
    const char* Picture;
    int Width;
    int Height;
};

// Slot n sits at index n - 1, so n must be 1 to 22; 0 would wrap to a huge index.
TImageSprite* Slot(TForm1& f, int n) {
    return f.PaletteItems[static_cast<std::size_t>(n - 1)];
}

// The slots stand in two rows of 11, 64 pixels apart. Slot 17 is the sixth of the second row: x =
// 224 + 5 * 64 = 544, y = 720. The sample takes both ends of each row. Lambdas that return a more
// derived pointer spell out TImageSprite* as their result, because a function pointer does not
// convert between return types.
const TSceneImage SceneImages[] = {
    {"WinPaste", [](TForm1& f) -> TImageSprite* { return f.WinPaste; }, 940, 685, 4, "DXImage",
     "Кирпич", 32, 32},
    {"Slot1", [](TForm1& f) { return Slot(f, 1); }, 224, 656, 3, "ItemList", "1", 34, 42},
    {"Slot2", [](TForm1& f) { return Slot(f, 2); }, 288, 656, 3, "ItemList", "2", 34, 42},
    {"Slot11", [](TForm1& f) { return Slot(f, 11); }, 864, 656, 3, "ItemList", "11", 34, 42},
    {"Slot12", [](TForm1& f) { return Slot(f, 12); }, 224, 720, 3, "ItemList", "12", 34, 42},
    {"Slot17", [](TForm1& f) { return Slot(f, 17); }, 544, 720, 3, "ItemList", "17", 34, 42},
    {"Slot22", [](TForm1& f) { return Slot(f, 22); }, 864, 720, 3, "ItemList", "22", 34, 42},
    {"But1", [](TForm1& f) -> TImageSprite* { return f.But1(); }, 128, 640, 3, "DXImageCursor",
     "But1P", 32, 32},
    {"But2", [](TForm1& f) -> TImageSprite* { return f.But2(); }, 128, 672, 3, "DXImageCursor",
     "But2P", 32, 32},
    {"But3", [](TForm1& f) -> TImageSprite* { return f.But3(); }, 128, 704, 3, "DXImageCursor",
     "But3P", 32, 32},
    {"But4", [](TForm1& f) -> TImageSprite* { return f.But4(); }, 128, 736, 3, "DXImageCursor",
     "But4P", 32, 32},
    {"EditCursor", [](TForm1& f) -> TImageSprite* { return f.EditCursor; }, 0, 0, 100,
     "DXImageCursor", "Cursor1", 24, 24},
    {"PositionCur", [](TForm1& f) -> TImageSprite* { return f.PositionCur; }, 0, 0, 99,
     "DXImageCursor", "PositionCur", 32, 32},
};

class SceneImageTest : public ::testing::TestWithParam<TSceneImage> {};

TEST_P(SceneImageTest, StartsWithItsPlacePictureAndSize) {
    const TSceneImage& expected = GetParam();
    TEditorHarness editor;
    const TImageSprite* sprite = expected.Get(editor.F());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->X, expected.X);
    EXPECT_EQ(sprite->Y, expected.Y);
    EXPECT_EQ(sprite->Z(), expected.Z);
    // Compares addresses, so the sprite must point at the list's own picture; an equal copy would
    // fail.
    EXPECT_EQ(sprite->Image, &ListNamed(editor.F(), expected.List).Find(expected.Picture));
    EXPECT_EQ(sprite->Width, expected.Width);
    EXPECT_EQ(sprite->Height, expected.Height);
    EXPECT_TRUE(sprite->Moving);
    EXPECT_TRUE(sprite->Visible);
}

// GoogleTest accepts only ASCII letters, digits and underscores in these names, which is why the
// cases are named by Name and not by the Cyrillic picture names. The names must also be unique
// within the suite.
INSTANTIATE_TEST_SUITE_P(FormCreate, SceneImageTest, ::testing::ValuesIn(SceneImages),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Scene, OwnFieldsOfTheScene) {
    TEditorHarness editor;
    TForm1& f = editor.F();
    EXPECT_EQ(f.WinPaste->PictureName, "Кирпич");
    EXPECT_EQ(f.WinPaste->PreviewFrame, 0);
    for (int n = 1; n <= 22; ++n) {
        EXPECT_EQ(f.PaletteItems[static_cast<std::size_t>(n - 1)]->SlotNumber, n);
    }
    EXPECT_EQ(f.EditCursor->ButtonN, 0);
    EXPECT_EQ(editor.Cursor().PosX, 1);
    EXPECT_EQ(editor.Cursor().PosY, 1);
    EXPECT_EQ(editor.Map().ScrollMapX, 0);
    EXPECT_EQ(editor.Map().ScrollMapY, 0);
    // 34 = WinPaste, 22 slots, 4 tabs, 3 backgrounds, EditCursor, PositionCur, MapViewLayer and
    // EditOverlay. A sprite added to the scene changes this number, the one in the closing test
    // and both order lists.
    EXPECT_EQ(f.DXSpriteEngine.Count(), 34u);
}

struct TSceneBack {
    const char* Name;
    TBack* (*Get)(TForm1&);
    double Y;
    int Z;
    bool Tile;
    const char* Picture;
};

const TSceneBack SceneBacks[] = {
    {"RulerBack", [](TForm1& f) { return f.RulerBack; }, 0, 0, true, "Фон_линейка"},
    {"Backdrop", [](TForm1& f) { return f.Backdrop; }, 16, -1, true, "Фон"},
    {"PanelBack", [](TForm1& f) { return f.PanelBack; }, 640, 2, false, "PanelEdit"},
};

class SceneBackTest : public ::testing::TestWithParam<TSceneBack> {};

// The tables carry no X because all three backgrounds start at the left edge. Each has a 1 x 1
// chip map whose single chip is number 0.
TEST_P(SceneBackTest, StartsWithOneChipOfItsPicture) {
    const TSceneBack& expected = GetParam();
    TEditorHarness editor;
    TBack* back = expected.Get(editor.F());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->X, 0);
    EXPECT_EQ(back->Y, expected.Y);
    EXPECT_EQ(back->Z(), expected.Z);
    EXPECT_EQ(back->Tile, expected.Tile);
    EXPECT_EQ(back->Image, &editor.F().DXImageCursor.Find(expected.Picture));
    ASSERT_EQ(back->MapWidth(), 1);
    ASSERT_EQ(back->MapHeight(), 1);
    EXPECT_EQ(back->Chip(0, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(FormCreate, SceneBackTest, ::testing::ValuesIn(SceneBacks),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Scene, OnlyTheBackdropDriftsInTheFirstTick) {
    TEditorHarness editor;
    editor.Tick();
    TForm1& f = editor.F();
    // One tick moves the backdrop 3 right and 3 up from its start at (0, 16), which gives (3, 13).
    EXPECT_EQ(f.Backdrop->X, 3);
    EXPECT_EQ(f.Backdrop->Y, 13);
    EXPECT_EQ(f.RulerBack->X, 0);
    EXPECT_EQ(f.RulerBack->Y, 0);
    EXPECT_EQ(f.PanelBack->X, 0);
    EXPECT_EQ(f.PanelBack->Y, 640);
}

// --- drawing and update order ---

TEST(Scene, DrawingOrderPutsMapObjectsBetweenRulerAndPanel) {
    TEditorHarness editor;
    TForm1& f = editor.F();
    TEditorObject* first = editor.Map().CreateCellObject(1, 1, "Кирпич");
    TEditorObject* second = editor.Map().CreateCellObject(2, 1, "Бетон");

    // Among equal Z the sprite inserted last is drawn first, so the later object lies under the
    // earlier one and the tabs and slots come in reverse order of creation.
    std::vector<TSprite*> expected{f.Backdrop, f.RulerBack, second,   first,   f.PanelBack,
                                   f.But4(),   f.But3(),    f.But2(), f.But1()};
    // Tabs and slots share Z 3. The tabs are created after the slots, so they are drawn before
    // them, and slot 1 comes last of all.
    for (int n = 22; n >= 1; --n) {
        expected.push_back(f.PaletteItems[static_cast<std::size_t>(n - 1)]);
    }
    expected.insert(expected.end(),
                    {f.WinPaste, f.MapViewLayer, f.EditOverlay, f.PositionCur, f.EditCursor});
    EXPECT_EQ(f.DXSpriteEngine.DrawingOrder(), expected);
}

TEST(Scene, UpdateOrderIsCreationOrderWithMapObjectsLast) {
    TEditorHarness editor;
    TForm1& f = editor.F();
    // The first object is put at a later cell than the second, so an update order that followed
    // map position would fail here.
    TEditorObject* first = editor.Map().CreateCellObject(5, 5, "Кирпич");
    TEditorObject* second = editor.Map().CreateCellObject(1, 1, "Бетон");

    std::vector<TSprite*> expected{f.WinPaste};
    for (TMyItem* item : f.PaletteItems) {
        expected.push_back(item);
    }
    expected.insert(expected.end(),
                    {f.But1(), f.But2(), f.But3(), f.But4(), f.RulerBack, f.Backdrop, f.PanelBack,
                     f.EditCursor, f.PositionCur, f.MapViewLayer, f.EditOverlay, first, second});
    EXPECT_EQ(f.DXSpriteEngine.CreationOrder(), expected);
}

// --- start-up defaults ---

TEST(Scene, ActivationSetsTheStartUpDefaultsBeforeAnyTick) {
    // The form is built by hand so that its state can be read between construction and
    // FormActivate.
    TFakePlatform platform;
    TForm1 form(platform, EmbeddedPictures(), std::filesystem::temp_directory_path());
    // The scene leaves the defaults to the activation.
    EXPECT_EQ(form.Map.MapWidth, 0);
    EXPECT_EQ(form.Map.MapHeight, 0);
    EXPECT_EQ(form.But1()->Active, 0);
    EXPECT_EQ(form.PositionCur->Paste, "");
    EXPECT_EQ(platform.CursorCounter, 0);

    form.FormActivate();
    EXPECT_EQ(form.Map.MapWidth, 32);
    EXPECT_EQ(form.Map.MapHeight, 20);
    // One net step down from the 0 above; an activation that counted twice would give -2.
    EXPECT_EQ(platform.CursorCounter, -1);
    EXPECT_EQ(form.But1()->Active, 1);
    EXPECT_EQ(form.But2()->Active, 0);
    EXPECT_EQ(form.But3()->Active, 0);
    EXPECT_EQ(form.But4()->Active, 0);
    EXPECT_EQ(form.PositionCur->Paste, "1");
    // Runs to the storage limits instead of the 32 x 20 map, so cells outside the current map must
    // be empty too. ASSERT stops at the first bad cell instead of reporting thousands.
    for (int r = 1; r <= MaxMapHeight; ++r) {
        for (int c = 1; c <= MaxMapWidth; ++c) {
            ASSERT_EQ(form.Map.Code(c, r), 0) << c << "," << r;
            ASSERT_EQ(form.Map.MapObject(c, r), nullptr) << c << "," << r;
        }
    }
}

// --- what the screen shows ---

TEST(Scene, PanelHidesObjectsScrolledBelowTheView) {
    TEditorHarness editor;
    TForm1& f = editor.F();
    // The default 20 rows end at 20 * 32 = 640, just where the panel begins. Only a taller map has
    // a row 21 that can lie under the panel.
    editor.MenuCommand(7); // 64 x 40
    // Parks the pointer sprite, which is drawn above everything else, away from the pixels
    // compared below.
    editor.MoveMouse(600, 300);
    // Column 6 lies clear of the status text, the tab buttons and the slots.
    editor.Hold(StateBit(isRight), 5);
    editor.Hold(StateBit(isDown), 20); // row 21, the view scrolled one row
    ASSERT_EQ(editor.Map().ScrollMapY, 1);
    editor.Hold(StateBit(isButton1));
    TEditorObject* object = editor.Map().MapObject(6, 21);
    ASSERT_NE(object, nullptr);
    // An object's Y follows the scroll: (21 - 1 - 1) * 32 = 608 now, and (21 - 1) * 32 = 640 once
    // the view is back at the top.
    ASSERT_EQ(object->Y, 608);

    editor.Hold(StateBit(isUp), 21); // back to row 1, the view scrolled back
    ASSERT_EQ(editor.Map().ScrollMapY, 0);
    ASSERT_EQ(object->X, 160);
    ASSERT_EQ(object->Y, 640);

    const TPicture& panel = f.DXImageCursor.Find("PanelEdit");
    const TPicture& brick = *object->Image;
    int differs = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            EXPECT_EQ(f.Screen().At(160 + x, 640 + y), panel.Pixel(160 + x, y))
                << "at " << 160 + x << "," << 640 + y;
            differs += Opaque(brick, x, y) && brick.Pixel(x, y) != panel.Pixel(160 + x, y) ? 1 : 0;
        }
    }
    // Otherwise the object could be drawn and the check above would still pass.
    EXPECT_GT(differs, 0);
}

TEST(Scene, CursorAndPointerAreDrawnAboveObjects) {
    TEditorHarness editor;
    TForm1& f = editor.F();
    editor.MoveMouse(600, 300);
    editor.Hold(StateBit(isRight) | StateBit(isDown), 2);
    editor.Hold(StateBit(isButton1));
    TEditorObject* object = editor.Map().MapObject(3, 3);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->X, 64);
    ASSERT_EQ(object->Y, 64);

    const TPicture& cursor = *f.PositionCur->Image;
    // The object shows where the cursor is transparent, the cursor everywhere else.
    EXPECT_EQ(HiddenPixels(f.Screen(), cursor, 64, 64), 0);
    // Counts the pixels really compared, since a cursor with no see-through pixel over the object
    // would let the loop pass without checking anything.
    int objectShows = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (!Opaque(cursor, x, y) && Opaque(*object->Image, x, y)) {
                EXPECT_EQ(f.Screen().At(64 + x, 64 + y), object->Image->Pixel(x, y));
                ++objectShows;
            }
        }
    }
    EXPECT_GT(objectShows, 0);

    // The 24 x 24 pointer at (70, 75) overlaps the cell at (64, 64), so it has to win over both
    // the object and the cell cursor.
    editor.MoveMouse(70, 75);
    editor.Tick();
    ASSERT_EQ(f.EditCursor->X, 70);
    EXPECT_EQ(HiddenPixels(f.Screen(), *f.EditCursor->Image, 70, 75), 0);
}

// --- teardown ---

TEST(Scene, CloseDestroysTheSceneAndTheSpritesOfOccupiedCellsOnly) {
    TEditorHarness editor;
    TMapState& map = editor.Map();
    const struct {
        int Column;
        int Row;
    } occupied[] = {{1, 1}, {32, 20}, {33, 1}, {1, 21}, {100, 50}, {128, 80}};
    for (const auto& cell : occupied) {
        map.PutCode(cell.Column, cell.Row, 1);
        map.CreateCellObject(cell.Column, cell.Row, "Кирпич");
    }
    map.PutCode(64, 40, 50); // a code without an object: nothing to destroy
    // A sprite left in the entry of an empty cell is not the closing's to destroy.
    TEditorObject* stray = map.CreateCellObject(2, 2, "Бетон");
    // Six objects in occupied cells and the stray one come on top of the 34 scene sprites, 41 in
    // all. PutCode adds no sprite, or the code at (64, 40) would raise the count.
    ASSERT_EQ(editor.F().DXSpriteEngine.Count(), 34u + 6u + 1u);

    editor.F().Close();

    EXPECT_TRUE(editor.F().Closed());
    // Closing goes by the codes: the stray sprite's cell has code 0, so it is the one sprite left
    // in the engine.
    EXPECT_EQ(editor.F().DXSpriteEngine.CreationOrder(), std::vector<TSprite*>{stray});
    for (const auto& cell : occupied) {
        // The entries must be cleared along with the sprites, or the map would keep pointers to
        // destroyed objects.
        EXPECT_EQ(map.MapObject(cell.Column, cell.Row), nullptr) << cell.Column << "," << cell.Row;
    }
}

} // namespace
} // namespace mapedit::testing
