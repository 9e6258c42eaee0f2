#include "editing/map_state.h"

#include "draw/picture_loader.h"
#include "map/object_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace mapedit::testing {
namespace {

// A map on an engine of its own, with nothing else in it unless a test adds it.
class MapStateTest : public ::testing::Test {
protected:
    TSpriteEngine Engine;
    const TPictureList& DXImage = EmbeddedPictures().DXImage;
    TMapState Map{Engine, DXImage};

    TEditorObject* Put(int column, int row, std::uint16_t code = 1) {
        Map.PutCode(column, row, code);
        return Map.CreateCellObject(column, row, "Кирпич");
    }
};

// --- ClearMapGrid ---

TEST_F(MapStateTest, ClearEmptiesTheWholeGridWhateverTheSize) {
    Map.MapWidth = 128;
    Map.MapHeight = 80;
    for (int c = 1; c <= MaxMapWidth; ++c) {
        Put(c, 1 + (c - 1) % (MaxMapHeight - 1), static_cast<std::uint16_t>(1 + (c - 1) % 46));
        Put(c, MaxMapHeight);
    }
    ASSERT_EQ(Engine.Count(), 256u);
    // The size, the offsets and the scratch cell stay, even when the map is now smaller than
    // where its objects are.
    Map.MapWidth = 32;
    Map.MapHeight = 20;
    Map.ScrollMapX = 7;
    Map.ScrollMapY = 3;
    Map.CellPixelX = 64;
    Map.CellPixelY = 96;

    Map.ClearMapGrid();

    EXPECT_EQ(Engine.Count(), 0u);
    for (int r = 1; r <= MaxMapHeight; ++r) {
        for (int c = 1; c <= MaxMapWidth; ++c) {
            ASSERT_EQ(Map.Code(c, r), 0) << c << "," << r;
            ASSERT_EQ(Map.MapObject(c, r), nullptr) << c << "," << r;
        }
    }
    EXPECT_EQ(Map.MapWidth, 32);
    EXPECT_EQ(Map.MapHeight, 20);
    EXPECT_EQ(Map.ScrollMapX, 7);
    EXPECT_EQ(Map.ScrollMapY, 3);
    EXPECT_EQ(Map.CellPixelX, 64);
    EXPECT_EQ(Map.CellPixelY, 96);
}

TEST_F(MapStateTest, ClearDestroysOnlyTheSpritesOfOccupiedCells) {
    Map.MapWidth = 64;
    Map.MapHeight = 40;
    Map.PutCode(10, 10, 50); // from a map file: occupied, no sprite
    Map.PutCode(11, 10, 65535);
    // A sprite in the entry of an empty cell, and one outside the grid altogether.
    TEditorObject* stray = Map.CreateCellObject(12, 10, "Бетон");
    TSprite* other = Engine.Create<TImageSprite>();

    Map.ClearMapGrid();

    EXPECT_EQ(Map.Code(10, 10), 0);
    EXPECT_EQ(Map.Code(11, 10), 0);
    EXPECT_EQ(Map.MapObject(12, 10), nullptr);
    EXPECT_EQ(Engine.CreationOrder(), (std::vector<TSprite*>{stray, other}));
}

// --- CreateCellObject ---

struct TCellObjectCase {
    const char* Name;
    int Column;
    int Row;
    int ScrollMapX;
    int ScrollMapY;
    double X;
    double Y;
};

const TCellObjectCase CellObjectCases[] = {
    {"TopLeft", 1, 1, 0, 0, 0, 0},
    {"InsideTheView", 3, 2, 0, 0, 64, 32},
    {"OutsideTheViewStillASprite", 40, 1, 0, 0, 1248, 0},
    {"BelowTheView", 1, 21, 0, 0, 0, 640},
    {"LeftOfAScrolledView", 3, 2, 5, 1, -96, 0},
    {"LastCellAtTheBottomRightOfTheView", 128, 80, 96, 60, 992, 608},
    {"LastCellUnscrolled", 128, 80, 0, 0, 4064, 2528},
};

class CreateCellObjectTest : public MapStateTest,
                             public ::testing::WithParamInterface<TCellObjectCase> {};

TEST_P(CreateCellObjectTest, PutsTheSpriteAtTheCellsScreenPosition) {
    const TCellObjectCase& k = GetParam();
    Map.MapWidth = 128;
    Map.MapHeight = 80;
    Map.ScrollMapX = k.ScrollMapX;
    Map.ScrollMapY = k.ScrollMapY;

    TEditorObject* object = Map.CreateCellObject(k.Column, k.Row, "Лестница");

    ASSERT_NE(object, nullptr);
    EXPECT_EQ(Map.MapObject(k.Column, k.Row), object);
    EXPECT_EQ(Map.Code(k.Column, k.Row), 0) << "the caller stores the code";
    EXPECT_EQ(object->CellX, k.Column);
    EXPECT_EQ(object->CellY, k.Row);
    EXPECT_EQ(object->X, k.X);
    EXPECT_EQ(object->Y, k.Y);
    EXPECT_EQ(object->Image, &DXImage.Find("Лестница"));
    EXPECT_EQ(object->Z(), 1);
    EXPECT_FALSE(object->Dead());
    EXPECT_EQ(Engine.CreationOrder(), std::vector<TSprite*>{object});
}

INSTANTIATE_TEST_SUITE_P(Cells, CreateCellObjectTest, ::testing::ValuesIn(CellObjectCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MapStateTest, ObjectsAre32By32WhateverThePictureSize) {
    const TPicture& wide = DXImage.Find("пусто");
    ASSERT_NE(wide.Width(), 32);
    TEditorObject* object = Map.CreateCellObject(1, 1, "пусто");
    EXPECT_EQ(object->Image, &wide);
    EXPECT_EQ(object->Width, 32);
    EXPECT_EQ(object->Height, 32);
}

TEST_F(MapStateTest, ObjectsAreDrawnBetweenTheBackgroundsAndThePanel) {
    TSprite* backdrop = Engine.Create<TSprite>();
    backdrop->SetZ(-1);
    TSprite* ruler = Engine.Create<TSprite>(); // Z 0
    TSprite* panel = Engine.Create<TSprite>();
    panel->SetZ(2);

    TEditorObject* first = Map.CreateCellObject(1, 1, "Кирпич");
    TEditorObject* second = Map.CreateCellObject(2, 1, "Кирпич");

    // An object placed later lies under the earlier ones.
    EXPECT_EQ(Engine.DrawingOrder(),
              (std::vector<TSprite*>{backdrop, ruler, second, first, panel}));
}

TEST_F(MapStateTest, AnUnknownPictureLeavesNoSpriteBehind) {
    TEditorObject* before = Put(4, 4);
    EXPECT_THROW(Map.CreateCellObject(4, 4, "NoSuchPicture"), TImageNotFound);
    EXPECT_EQ(Map.MapObject(4, 4), before);
    EXPECT_EQ(Engine.Count(), 1u);
}

// --- SetCellPixel ---

struct TCellPixelCase {
    int Column;
    int Row;
    int CellPixelX;
    int CellPixelY;
};

TEST_F(MapStateTest, CellPixelOutsideTheGridKeepsThePreviousValue) {
    const int unchanged = -7;
    const TCellPixelCase cases[] = {
        {1, 1, 0, 0},
        {2, 3, 32, 64},
        {128, 80, 4064, 2528},
        {129, 81, unchanged, unchanged},
        {0, 0, unchanged, unchanged},
        {129, 5, unchanged, 128},
        {5, 81, 128, unchanged},
        {-1, 80, unchanged, 2528},
    };
    for (const TCellPixelCase& k : cases) {
        Map.CellPixelX = unchanged;
        Map.CellPixelY = unchanged;
        Map.SetCellPixel(k.Column, k.Row);
        EXPECT_EQ(Map.CellPixelX, k.CellPixelX) << k.Column << "," << k.Row;
        EXPECT_EQ(Map.CellPixelY, k.CellPixelY) << k.Column << "," << k.Row;
    }
}

// --- MoveObjects ---

TEST_F(MapStateTest, MovingObjectsWalksTheCurrentMapsSpritesOnly) {
    Map.MapWidth = 64;
    Map.MapHeight = 40;
    TEditorObject* inside = Put(64, 40);
    Map.PutCode(5, 5, 50);
    // Not reached: an empty cell's entry, and a cell beyond the current map.
    TEditorObject* stray = Map.CreateCellObject(6, 5, "Кирпич");
    TEditorObject* beyond = Put(65, 1);

    Map.MoveObjects(-32, 32);

    EXPECT_EQ(inside->X, 63 * 32 - 32);
    EXPECT_EQ(inside->Y, 39 * 32 + 32);
    EXPECT_EQ(stray->X, 5 * 32);
    EXPECT_EQ(beyond->X, 64 * 32);
}

// --- drawing finds the objects on the screen by their cells ---

// Whatever happens to the map, drawing through the map's index of its objects gives the frame a
// walk over every sprite gives: the killed ones not yet released, sprites left behind by a
// scroll at the map's edge or let go by ClearMapGrid, and the overlaps of pictures larger than
// a cell in the same order.
TEST_F(MapStateTest, DrawingByCellsGivesTheFrameOfAWalkOverEverySprite) {
    TBackBuffer walked;
    TBackBuffer drawn;
    const auto same = [&] {
        walked.Fill(0);
        for (TSprite* sprite : Engine.DrawingOrder()) {
            const TRect b = sprite->GetBounds();
            if (sprite->Visible && b.Left < ScreenWidth && b.Right > 0 && b.Top < ScreenHeight &&
                b.Bottom > 0) {
                sprite->Render(walked);
            }
        }
        drawn.Fill(0);
        Engine.RenderAll(drawn);
        return std::equal(drawn.Data(), drawn.Data() + std::size_t{ScreenWidth} * ScreenHeight,
                          walked.Data());
    };
    std::mt19937 random(20261216);
    const auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    Map.NewMap(128, 80);
    int indexed = 0;
    for (int step = 0; step < 200; ++step) {
        // About the view's top-left corner, on the screen and just off it, so that cells are
        // hit again and again.
        const int column = std::clamp(Map.ScrollMapX + pick(-2, 8), 1, 128);
        const int row = std::clamp(Map.ScrollMapY + pick(-2, 8), 1, 80);
        switch (pick(0, 9)) {
        case 0:
        case 1:
        case 2:
            Map.PlaceObject(column, row, *FindObjectKind(static_cast<std::uint32_t>(pick(1, 46))));
            break;
        case 3: // larger than a cell: overlaps its neighbours
            if (Map.Code(column, row) == 0) {
                Map.PutCode(column, row, 1);
                Map.CreateCellObject(column, row, "пусто");
            }
            break;
        case 4:
            Map.EraseObject(column, row);
            break;
        case 5:
            Map.SetCell(column, row,
                        {static_cast<std::uint16_t>(pick(0, 46)), TCellPicture::Placed});
            break;
        case 6: { // the cursor pushing the view an axis at a time; before the map's first
            // cell the objects stay behind and the clamp pulls the view back
            const int by = pick(-1, 1);
            const bool across = pick(0, 1) == 0;
            const int to = (across ? Map.ScrollMapX : Map.ScrollMapY) + by;
            const int last = across ? Map.MapWidth - ViewColumns : Map.MapHeight - ViewRows;
            if (to <= last) {
                Map.ScrollView(across ? by : 0, across ? 0 : by, to >= 0);
            }
            Map.ClampScroll();
            break;
        }
        case 7:
            Engine.ReleaseDead();
            break;
        case 8: // late on, what breaks the index's pattern: a sprite in an empty cell, which
                // ClearMapGrid lets go of without destroying, and objects left behind for good
            if (step > 150 && pick(0, 3) == 0) {
                Map.CreateCellObject(column, row, "Кирпич");
            } else if (step > 150) {
                Map.ScrollView(pick(-1, 1), pick(-1, 1), false);
            }
            break;
        default:
            if (pick(0, 30) == 0) {
                Map.ClearMapGrid();
            }
            break;
        }
        ASSERT_TRUE(same()) << "step " << step;
        indexed += Engine.SpritesLookedAt() < Engine.Count() ? 1 : 0;
    }
    EXPECT_GT(indexed, 100) << "the index was used";
}

// A full map's drawing looks at the objects on the screen, not at all ten thousand of them.
TEST_F(MapStateTest, DrawingAFullMapLooksOnlyAtTheObjectsOnTheScreen) {
    TMapSnapshot full;
    full.Width = 128;
    full.Height = 80;
    for (int r = 1; r <= 80; ++r) {
        for (int c = 1; c <= 128; ++c) {
            full.Codes(c, r) = static_cast<std::uint16_t>(1 + (c + r) % 46);
        }
    }
    full.ScrollMapX = 40;
    full.ScrollMapY = 30;
    Map.ReplaceMap(full);
    Map.ScrollView(1, 1, true);
    TBackBuffer buffer;
    Engine.RenderAll(buffer);
    // 32 x 24 cells reach into the screen; the index may hand over a border of cells more.
    EXPECT_LE(Engine.SpritesLookedAt(), std::size_t{35 * 27});
    EXPECT_GE(Engine.SpritesLookedAt(), std::size_t{32 * 24});
}

// --- the catalogue of object codes ---

TEST(ObjectCatalogue, CodesOneTo46AreObjectsWithPicturesThatExist) {
    const TPictureSet& pictures = EmbeddedPictures();
    for (std::uint32_t code : {0u, 47u, 52u, 53u, 66u, 67u, 65535u, 65536u}) {
        EXPECT_EQ(FindObjectKind(code), nullptr) << code;
    }
    for (int code = 1; code <= 46; ++code) {
        const TObjectKind* kind = FindObjectKind(static_cast<std::uint32_t>(code));
        ASSERT_NE(kind, nullptr) << code;
        EXPECT_EQ(kind->Code, code);
        EXPECT_FALSE(kind->Caption.empty()) << code;
        EXPECT_NE(pictures.DXImage.TryFind(kind->MapPicture), nullptr) << code;
        EXPECT_NE(pictures.DXImage.TryFind(kind->PlacePicture), nullptr) << code;
    }
}

TEST(ObjectCatalogue, PlacingAndLoadingPicturesDifferForSevenCodes) {
    struct TPictures {
        int Code;
        const char* Map;
        const char* Place;
    };
    const TPictures differing[] = {
        {5, "Огонь1", "Огонь0"},  {14, "Press2", "Press4"}, {15, "Circular2", "Circular1"},
        {16, "ShokV0", "ShokV1"}, {17, "ShokH1", "ShokH2"}, {39, "Bulets0", "Bulets3"},
        {42, "Crown4", "Crown6"},
    };
    std::set<int> differingCodes;
    for (const TPictures& p : differing) {
        const TObjectKind* kind = FindObjectKind(static_cast<std::uint32_t>(p.Code));
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->MapPicture, p.Map) << p.Code;
        EXPECT_EQ(kind->PlacePicture, p.Place) << p.Code;
        differingCodes.insert(p.Code);
    }
    for (int code = 1; code <= 46; ++code) {
        const TObjectKind* kind = FindObjectKind(static_cast<std::uint32_t>(code));
        EXPECT_EQ(kind->MapPicture != kind->PlacePicture, differingCodes.count(code) == 1) << code;
    }
    // Two skeletons: distinct codes, one picture.
    EXPECT_EQ(FindObjectKind(20)->MapPicture, "SceletRest");
    EXPECT_EQ(FindObjectKind(21)->MapPicture, "SceletRest");
}

TEST(ObjectCatalogue, PasteTextMustMatchACodeExactly) {
    const struct {
        const char* Paste;
        int Code; // 0: no object
    } cases[] = {
        {"1", 1},  {"9", 9},  {"10", 10}, {"21", 21}, {"46", 46}, {"", 0},
        {"0", 0},  {"01", 0}, {" 1", 0},  {"1 ", 0},  {"+1", 0},  {"1a", 0},
        {"47", 0}, {"66", 0}, {"100", 0}, {"-1", 0},  {"001", 0},
    };
    for (const auto& k : cases) {
        const TObjectKind* kind = FindObjectKindByText(k.Paste);
        if (k.Code == 0) {
            EXPECT_EQ(kind, nullptr) << '"' << k.Paste << '"';
        } else {
            ASSERT_NE(kind, nullptr) << '"' << k.Paste << '"';
            EXPECT_EQ(kind->Code, k.Code);
        }
    }
}

TEST(ObjectCatalogue, ThirdTabShowsTheEmptyIconWhereNoPictureExists) {
    const char* const tab3[22] = {"45", "46", "0",  "0",  "0",  "0", "0", "0", "53", "54", "55",
                                  "56", "57", "58", "59", "60", "0", "0", "0", "0",  "0",  "0"};
    const TPictureList& itemList = EmbeddedPictures().ItemList;
    for (int slot = 1; slot <= 22; ++slot) {
        EXPECT_EQ(PaletteIconName(3, slot), tab3[slot - 1]) << "slot " << slot;
        EXPECT_EQ(PaletteCode(3, slot), 44 + slot);
        EXPECT_NE(itemList.TryFind(PaletteIconName(3, slot)), nullptr) << "slot " << slot;
    }
    EXPECT_EQ(PaletteIconName(1, 1), "1");
    EXPECT_EQ(PaletteIconName(1, 22), "22");
    EXPECT_EQ(PaletteIconName(2, 1), "23");
    EXPECT_EQ(PaletteIconName(2, 22), "44");
}

} // namespace
} // namespace mapedit::testing
