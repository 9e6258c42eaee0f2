/*
 * Drives the menu commands that make, save and load maps the way a user does, with keys, clicks
 * and held directions, and checks both the files and the editor's state. The fixtures build the
 * pair of files byte by byte: one holds width and height as text, the other two bytes per cell.
 * Tests write a pair, load it, change or break something, then run the command under test. For
 * commands that must fail, a snapshot taken just before is compared with one taken after. Columns
 * and rows count from 1, and the whole grid is scanned, not only the current map.
 */
#include "editor_harness.h"
#include "map/map_files.h"
#include "map/object_catalogue.h"
#include "palette/edit_cursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Sections: fixtures - new maps - saving - loading - failed commands

namespace mapedit::testing {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Fixtures

std::string ReadBytes(const fs::path& path) {
    // Binary mode keeps the "\r\n" pairs as they are on disk. A file that can't be opened reads as
    // an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the old contents; the stream closes on return, so the bytes are in the file before the
// editor opens it.
void WriteBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct TCell {
    int Column;
    int Row;
    std::uint16_t Code;
};

// The codes of a width x height pair, row by row, low byte first.
std::string NlrBytes(int width, int height, const std::vector<TCell>& cells) {
    // Starts with zeros, so cells that are not listed are empty.
    std::string bytes(static_cast<std::size_t>(width) * height * 2, '\0');
    for (const TCell& cell : cells) {
        // For cell (40, 2) of a 64-wide map this is (64 + 39) * 2 = 206.
        const std::size_t at =
            (static_cast<std::size_t>(cell.Row - 1) * width + cell.Column - 1) * 2;
        // Code 300 is 0x012C and is stored as 2C 01.
        bytes[at] = static_cast<char>(cell.Code & 0xFF);
        bytes[at + 1] = static_cast<char>(cell.Code >> 8);
    }
    return bytes;
}

// A pair in which every cell holds an object, codes 1..46 in turn.
void WriteFullPair(const TEditorHarness& editor, int width, int height) {
    std::vector<TCell> cells;
    for (int r = 1; r <= height; ++r) {
        for (int c = 1; c <= width; ++c) {
            // The remainder is 0 to 45, so the code is 1 to 46 and never the empty 0. The sprite
            // counts in the tests rely on that: one object for each cell. Cell (1, 1) of a 64-wide
            // map gets 1 + 65 % 46 = 20.
            cells.push_back({c, r, static_cast<std::uint16_t>(1 + (r * width + c) % 46)});
        }
    }
    WriteBytes(editor.Inf(), std::to_string(width) + "\r\n" + std::to_string(height) + "\r\n");
    WriteBytes(editor.Nlr(), NlrBytes(width, height, cells));
}

// Opens the menu and clicks a command, leaving the menu (and any error box) open.
void MenuClick(TEditorHarness& editor, int speedButton) {
    // Ticks stop while the menu is open, so a test can look at what the command itself did before
    // any frame follows.
    editor.Key(TKey::Escape);
    editor.ClickMenu(speedButton);
}

// Chooses the code of a palette slot on a tab, with the mouse as a user does.
void ChooseCode(TEditorHarness& editor, int tab, int slot) {
    // The tab comes first, because the slot's meaning depends on the tab shown. Slot n is button n
    // + 4, and the zones are indexed from 0: tab 2 and slot 3 are buttons 2 and 7, zones 1 and 6.
    for (const int buttonN : {tab, slot + 4}) {
        const TZone& zone = PanelZones[buttonN - 1];
        editor.ClickPanel((zone.Left + zone.Right) / 2, (zone.Top + zone.Bottom) / 2);
    }
}

// Holds directions until the cursor stands on (column, row) of a map it can reach.
void MoveCursorTo(TEditorHarness& editor, int column, int row) {
    // Goes diagonally while both axes are off, then straight along the one that remains.
    while (editor.Cursor().PosX != column || editor.Cursor().PosY != row) {
        // Packs the position into one number to compare; rows stay below 1000, so two cells can't
        // give the same one.
        const int before = editor.Cursor().PosX * 1000 + editor.Cursor().PosY;
        TInputStates states = 0;
        states |= editor.Cursor().PosX < column   ? StateBit(isRight)
                  : editor.Cursor().PosX > column ? StateBit(isLeft)
                                                  : 0;
        states |= editor.Cursor().PosY < row   ? StateBit(isDown)
                  : editor.Cursor().PosY > row ? StateBit(isUp)
                                               : 0;
        editor.Hold(states);
        // Ends the loop when a step moves nothing, as at the map's edge. The assertion leaves only
        // this helper; the calling test goes on, and its own checks follow.
        ASSERT_NE(editor.Cursor().PosX * 1000 + editor.Cursor().PosY, before) << "cursor stuck";
    }
}

// The text must match in full, leading space included. The log may hold several frames, and a
// match in any of them counts.
bool OverlayShows(const std::vector<TTextOut>& log, const std::string& text) {
    return std::any_of(log.begin(), log.end(),
                       [&](const TTextOut& out) { return out.Text == text; });
}

// One cell's object as the user sees it.
struct TObjectView {
    int Column;
    int Row;
    const TEditorObject* Sprite;
    double X;
    double Y;
    std::string Picture;
    // Compares the sprite's address too, so an object that was deleted and made again may count as
    // changed even if it looks the same.
    bool operator==(const TObjectView&) const = default;
};

// Lists objects row by row over the whole grid, so one left behind outside the current map is
// found as well. Tests that compare by index need their expected cells in the same order.
std::vector<TObjectView> Objects(TEditorHarness& editor) {
    std::vector<TObjectView> objects;
    for (int r = 1; r <= MaxMapHeight; ++r) {
        for (int c = 1; c <= MaxMapWidth; ++c) {
            if (const TEditorObject* object = editor.Map().MapObject(c, r)) {
                objects.push_back({c, r, object, object->X, object->Y,
                                   object->Image ? object->Image->Name() : std::string()});
            }
        }
    }
    return objects;
}

// Everything a command could change about the map being edited.
struct TEditorSnapshot {
    // Scroll and cursor cells are in map cells; the cursor's X and Y are pixels in the view. The
    // sprite count covers the whole engine, so a sprite that no cell refers to any more still
    // shows.
    int MapWidth;
    int MapHeight;
    int ScrollMapX;
    int ScrollMapY;
    int PosX;
    int PosY;
    double CursorX;
    double CursorY;
    std::vector<std::uint16_t> Codes;
    std::vector<TObjectView> Objects;
    std::size_t Sprites;
};

TEditorSnapshot Snapshot(TEditorHarness& editor) {
    // The values are given by position and must follow the order of the fields. The codes start
    // empty and are filled in below.
    TEditorSnapshot s{editor.Map().MapWidth,
                      editor.Map().MapHeight,
                      editor.Map().ScrollMapX,
                      editor.Map().ScrollMapY,
                      editor.Cursor().PosX,
                      editor.Cursor().PosY,
                      editor.Cursor().X,
                      editor.Cursor().Y,
                      {},
                      Objects(editor),
                      editor.F().DXSpriteEngine.Count()};
    for (int r = 1; r <= MaxMapHeight; ++r) {
        for (int c = 1; c <= MaxMapWidth; ++c) {
            s.Codes.push_back(editor.Map().Code(c, r));
        }
    }
    return s;
}

void ExpectSameEditor(const TEditorSnapshot& now, const TEditorSnapshot& before) {
    EXPECT_EQ(now.MapWidth, before.MapWidth);
    EXPECT_EQ(now.MapHeight, before.MapHeight);
    EXPECT_EQ(now.ScrollMapX, before.ScrollMapX);
    EXPECT_EQ(now.ScrollMapY, before.ScrollMapY);
    EXPECT_EQ(now.PosX, before.PosX);
    EXPECT_EQ(now.PosY, before.PosY);
    EXPECT_EQ(now.CursorX, before.CursorX);
    EXPECT_EQ(now.CursorY, before.CursorY);
    // Compared as one truth value, so a failure prints a short note and not the 10240 codes of the
    // grid.
    EXPECT_TRUE(now.Codes == before.Codes) << "codes changed";
    EXPECT_TRUE(now.Objects == before.Objects) << "objects changed";
    EXPECT_EQ(now.Sprites, before.Sprites);
}

void ExpectMenuOpen(TEditorHarness& editor) {
    // An open menu means both: the panel is shown and the timer that drives the ticks is off.
    EXPECT_TRUE(editor.F().Panel1Visible());
    EXPECT_FALSE(editor.F().DXTimer.Enabled());
}

// The view unscrolled and the cursor on cell (1, 1) at the top-left of the view.
void ExpectViewAtTopLeft(TEditorHarness& editor) {
    EXPECT_EQ(editor.Map().ScrollMapX, 0);
    EXPECT_EQ(editor.Map().ScrollMapY, 0);
    EXPECT_EQ(editor.Cursor().PosX, 1);
    EXPECT_EQ(editor.Cursor().PosY, 1);
    EXPECT_EQ(editor.Cursor().X, 0);
    EXPECT_EQ(editor.Cursor().Y, 0);
}

// ---------------------------------------------------------------------------------------------
// New maps

struct TNewMapCase {
    // The speed button is the number ClickMenu takes; 3, 7 and 8 make the three sizes. Inf is the
    // exact text a save must write afterwards.
    const char* Name;
    int SpeedButton;
    int Width;
    int Height;
    std::string Inf;
};

class NewMapCommand : public ::testing::TestWithParam<TNewMapCase> {};

// Starts from the hardest state for a new map: the largest grid full of objects, scrolled to its
// far corner, with an object from the second tab chosen.
TEST_P(NewMapCommand, EmptiesTheWholeGridAndKeepsTheChoiceAndTheFiles) {
    const TNewMapCase& param = GetParam();
    TEditorHarness editor;
    // Counts the sprites that are there without any map object, the base for the later counts.
    const std::size_t scene = editor.F().DXSpriteEngine.Count();
    WriteFullPair(editor, 128, 80);
    editor.MenuCommand(4);
    ASSERT_EQ(editor.F().DXSpriteEngine.Count(), scene + 128 * 80);
    ChooseCode(editor, 2, 3);
    ASSERT_EQ(editor.Cursor().Paste, "25");
    MoveCursorTo(editor, 128, 80);
    // The view is 32 by 20 cells, so the last cell is reached with 128 - 32 = 96 and 80 - 20 = 60
    // cells scrolled off.
    ASSERT_EQ(editor.Map().ScrollMapX, 96);
    ASSERT_EQ(editor.Map().ScrollMapY, 60);
    // Read before the command, to show below that a new map leaves the files alone until it is
    // saved.
    const std::string inf = ReadBytes(editor.Inf());
    const std::string nlr = ReadBytes(editor.Nlr());

    MenuClick(editor, param.SpeedButton);

    ExpectMenuOpen(editor);
    EXPECT_FALSE(editor.F().ErrorBox().Visible());
    EXPECT_EQ(editor.Map().MapWidth, param.Width);
    EXPECT_EQ(editor.Map().MapHeight, param.Height);
    ExpectViewAtTopLeft(editor);
    // The whole grid, columns 81..128 of the old map included; the sprites are gone at once.
    const TEditorSnapshot after = Snapshot(editor);
    EXPECT_TRUE(std::all_of(after.Codes.begin(), after.Codes.end(), [](auto c) { return c == 0; }));
    EXPECT_TRUE(after.Objects.empty());
    // No tick has run since the click, so the command has to remove the sprites itself.
    EXPECT_EQ(after.Sprites, scene);
    EXPECT_EQ(editor.Cursor().Paste, "25");
    EXPECT_EQ(editor.F().But1()->Active, 0);
    EXPECT_EQ(editor.F().But2()->Active, 1);
    EXPECT_EQ(ReadBytes(editor.Inf()), inf);
    EXPECT_EQ(ReadBytes(editor.Nlr()), nlr);

    // A save right away writes the new size and only zeros.
    editor.ClickMenu(5);
    EXPECT_FALSE(editor.F().ErrorBox().Visible());
    EXPECT_EQ(ReadBytes(editor.Inf()), param.Inf);
    EXPECT_EQ(ReadBytes(editor.Nlr()),
              std::string(static_cast<std::size_t>(param.Width) * param.Height * 2, '\0'));

    // The first frame shows the top-left corner, and the chosen object is what gets placed.
    std::vector<TTextOut> overlay;
    // The editor writes to this local vector through the pointer. It is taken back at the end,
    // because the vector is destroyed before the editor, which was declared first.
    editor.F().OverlayLog = &overlay;
    editor.ClickMenu(1);
    editor.Hold(StateBit(isButton1));
    EXPECT_TRUE(OverlayShows(overlay, " ScrollMapX: 0"));
    EXPECT_TRUE(OverlayShows(overlay, " ScrollMapY: 0"));
    EXPECT_TRUE(OverlayShows(overlay, " PosX, posY: 1 1"));
    EXPECT_EQ(editor.Map().Code(1, 1), 25);
    ASSERT_NE(editor.Map().MapObject(1, 1), nullptr);
    EXPECT_EQ(editor.Map().MapObject(1, 1)->X, 0);
    EXPECT_EQ(editor.Map().MapObject(1, 1)->Y, 0);
    editor.F().OverlayLog = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Sizes, NewMapCommand,
                         ::testing::Values(TNewMapCase{"Small", 3, 32, 20, "32\r\n20\r\n"},
                                           TNewMapCase{"Medium", 7, 64, 40, "64\r\n40\r\n"},
                                           TNewMapCase{"Large", 8, 128, 80, "128\r\n80\r\n"}),
                         [](const ::testing::TestParamInfo<TNewMapCase>& info) {
                             // GoogleTest builds the test's name from this, so the names may hold
                             // only letters, digits and underscores.
                             return std::string(info.param.Name);
                         });

// ---------------------------------------------------------------------------------------------
// Saving and loading

TEST(SaveAndLoad, RestoresCodesAndObjectsWithTheLoadingPictures) {
    // The whole round trip: place, save, check the bytes, empty the map, load, and check the
    // objects made from the file.
    TEditorHarness editor;
    editor.MenuCommand(7);
    struct TPlacement {
        int Slot; // on tab 1, where slot n chooses code n
        int Column;
        int Row;
        const char* LoadedPicture;
    };
    // Listed row by row, since the loaded objects are compared by index. Columns up to 32 and rows
    // up to 20 fit the first view, so the two cells in column 40 lie outside it.
    const TPlacement placements[] = {
        {5, 2, 1, "Огонь1"},
        {14, 2, 2, "Press2"},
        {20, 40, 2, "SceletRest"},
        {21, 40, 32, "SceletRest"},
    };
    for (const TPlacement& p : placements) {
        ChooseCode(editor, 1, p.Slot);
        MoveCursorTo(editor, p.Column, p.Row);
        editor.Hold(StateBit(isButton1));
        ASSERT_EQ(editor.Map().Code(p.Column, p.Row), p.Slot);
    }

    MenuClick(editor, 5);
    ASSERT_FALSE(editor.F().ErrorBox().Visible()) << editor.F().ErrorBox().Message();
    EXPECT_EQ(ReadBytes(editor.Inf()), "64\r\n40\r\n");
    EXPECT_EQ(ReadBytes(editor.Nlr()),
              NlrBytes(64, 40, {{2, 1, 5}, {2, 2, 14}, {40, 2, 20}, {40, 32, 21}}));

    // Empties the map in between, so that whatever is found after the load came from the files.
    // The count taken next is then the scene without objects.
    editor.ClickMenu(3);
    const std::size_t sceneOnly = editor.F().DXSpriteEngine.Count();
    editor.ClickMenu(4);

    ASSERT_FALSE(editor.F().ErrorBox().Visible()) << editor.F().ErrorBox().Message();
    ExpectMenuOpen(editor);
    EXPECT_EQ(editor.Map().MapWidth, 64);
    EXPECT_EQ(editor.Map().MapHeight, 40);
    ExpectViewAtTopLeft(editor);
    std::vector<TObjectView> objects = Objects(editor);
    ASSERT_EQ(objects.size(), std::size(placements));
    EXPECT_EQ(editor.F().DXSpriteEngine.Count(), sceneOnly + std::size(placements));
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const TPlacement& p = placements[i];
        SCOPED_TRACE(p.LoadedPicture);
        EXPECT_EQ(objects[i].Column, p.Column);
        EXPECT_EQ(objects[i].Row, p.Row);
        EXPECT_EQ(editor.Map().Code(p.Column, p.Row), p.Slot);
        EXPECT_EQ(objects[i].Picture, p.LoadedPicture);
        // The view is unscrolled after a load, so a position follows from the cell alone: column
        // 40 is at 39 * 32 = 1248, right of the view.
        EXPECT_EQ(objects[i].X, (p.Column - 1) * 32);
        EXPECT_EQ(objects[i].Y, (p.Row - 1) * 32);
        EXPECT_EQ(objects[i].Sprite->Z(), 1);
    }
}

TEST(SaveAndLoad, LoadReplacesALargerMapAndPlacesObjectsBeyondTheView) {
    TEditorHarness editor;
    const std::size_t scene = editor.F().DXSpriteEngine.Count();
    WriteFullPair(editor, 128, 80);
    editor.MenuCommand(4);
    // Scrolls the old map first; the positions checked below hold only if the load also takes the
    // scroll back to 0.
    MoveCursorTo(editor, 100, 70);

    // Swaps the files under the running editor, which still holds the 128 by 80 map.
    WriteFullPair(editor, 64, 40);
    MenuClick(editor, 4);

    ASSERT_FALSE(editor.F().ErrorBox().Visible()) << editor.F().ErrorBox().Message();
    EXPECT_EQ(editor.F().DXSpriteEngine.Count(), scene + 64 * 40);
    for (int r = 1; r <= MaxMapHeight; ++r) {
        for (int c = 1; c <= MaxMapWidth; ++c) {
            const TEditorObject* object = editor.Map().MapObject(c, r);
            // Cells of the larger old map that the new one doesn't cover must lose both object and
            // code.
            if (c > 64 || r > 40) {
                ASSERT_EQ(object, nullptr) << "cell " << c << "," << r;
                ASSERT_EQ(editor.Map().Code(c, r), 0) << "cell " << c << "," << r;
                continue;
            }
            ASSERT_NE(object, nullptr) << "cell " << c << "," << r;
            ASSERT_EQ(object->X, (c - 1) * 32) << "cell " << c << "," << r;
            ASSERT_EQ(object->Y, (r - 1) * 32) << "cell " << c << "," << r;
        }
    }
    // Column 33 is the first one right of the 32-cell view: 32 * 32 = 1024.
    EXPECT_EQ(editor.Map().MapObject(33, 1)->X, 1024);
    EXPECT_EQ(editor.Map().MapObject(64, 1)->X, 2016);
}

TEST(SaveAndLoad, CodesWithoutAnObjectLoadAndSaveBackUnchanged) {
    TEditorHarness editor;
    // 46 is the last code with an object and 47 the first without. 65535 is the largest value two
    // bytes hold, placed in the last cell.
    const std::string nlr =
        NlrBytes(32, 20, {{1, 1, 47}, {2, 1, 300}, {3, 1, 46}, {32, 20, 65535}});
    // The size is read as numbers between any white space: the blank line and the spaces are
    // skipped, and the third number is ignored. Saving writes the plain two-line form again.
    WriteBytes(editor.Inf(), "\r\n 32 20\r\n20");
    WriteBytes(editor.Nlr(), nlr);

    editor.MenuCommand(4);
    ASSERT_FALSE(editor.F().ErrorBox().Visible()) << editor.F().ErrorBox().Message();
    EXPECT_EQ(editor.Map().Code(1, 1), 47);
    EXPECT_EQ(editor.Map().Code(2, 1), 300);
    EXPECT_EQ(editor.Map().MapObject(1, 1), nullptr);
    EXPECT_EQ(editor.Map().MapObject(2, 1), nullptr);
    EXPECT_EQ(editor.Map().MapObject(32, 20), nullptr);
    ASSERT_NE(editor.Map().MapObject(3, 1), nullptr);
    EXPECT_EQ(editor.Map().MapObject(3, 1)->Image->Name(), "LBulets0");

    std::vector<TTextOut> overlay;
    editor.F().OverlayLog = &overlay;
    editor.Tick();
    EXPECT_TRUE(OverlayShows(overlay, " ScrMap: 47"));
    // Drops the first frame's text, so the next match can come only from the frame after the move.
    overlay.clear();
    editor.Hold(StateBit(isRight));
    EXPECT_TRUE(OverlayShows(overlay, " ScrMap: 300"));
    editor.F().OverlayLog = nullptr;
    // Placing on a cell that holds a code is refused.
    editor.Hold(StateBit(isButton1));
    EXPECT_EQ(editor.Map().Code(2, 1), 300);
    EXPECT_EQ(editor.Map().MapObject(2, 1), nullptr);

    editor.MenuCommand(5);
    ASSERT_FALSE(editor.F().ErrorBox().Visible()) << editor.F().ErrorBox().Message();
    EXPECT_EQ(ReadBytes(editor.Nlr()), nlr);
    EXPECT_EQ(ReadBytes(editor.Inf()), "32\r\n20\r\n");
}

// A 32 by 20 map takes 1280 bytes. The 100 bytes after them don't stop the load, don't become
// cells and are gone after a save.
TEST(SaveAndLoad, LongerNlrLoadsAndSavesBackAtTheExactLength) {
    TEditorHarness editor;
    const std::string nlr = NlrBytes(32, 20, {{32, 20, 3}});
    WriteBytes(editor.Inf(), "32\r\n20\r\n");
    WriteBytes(editor.Nlr(), nlr + std::string(100, '\x01'));
    editor.MenuCommand(4);
    ASSERT_FALSE(editor.F().ErrorBox().Visible()) << editor.F().ErrorBox().Message();
    EXPECT_EQ(editor.Map().Code(32, 20), 3);
    editor.MenuCommand(5);
    EXPECT_EQ(ReadBytes(editor.Nlr()), nlr);
}

// Loading must ask for read access only; opening either file for writing as well would fail here.
TEST(SaveAndLoad, WriteProtectedPairLoads) {
    TEditorHarness editor;
    WriteBytes(editor.Inf(), "32\r\n20\r\n");
    WriteBytes(editor.Nlr(), NlrBytes(32, 20, {{4, 4, 2}}));
    const fs::perms readOnly =
        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(editor.Inf(), readOnly);
    fs::permissions(editor.Nlr(), readOnly);

    MenuClick(editor, 4);

    EXPECT_FALSE(editor.F().ErrorBox().Visible()) << editor.F().ErrorBox().Message();
    EXPECT_EQ(editor.Map().Code(4, 4), 2);
    EXPECT_NE(editor.Map().MapObject(4, 4), nullptr);
}

// Maps narrower or lower than the view never scroll on that axis, and the cursor and the objects
// stay on the map's own cells.
struct TSmallMapCase {
    const char* Name;
    int Width;
    int Height;
};

class SmallMapLoad : public ::testing::TestWithParam<TSmallMapCase> {};

TEST_P(SmallMapLoad, ScrollsOnlyTheAxesLargerThanTheView) {
    const TSmallMapCase& param = GetParam();
    TEditorHarness editor;
    WriteBytes(editor.Inf(),
               std::to_string(param.Width) + "\r\n" + std::to_string(param.Height) + "\r\n");
    WriteBytes(editor.Nlr(), NlrBytes(param.Width, param.Height, {{1, 1, 3}}));
    editor.MenuCommand(4);
    ASSERT_FALSE(editor.F().ErrorBox().Visible()) << editor.F().ErrorBox().Message();

    // The longest way is 127 steps, so 150 ticks reach the far corner and then push on against the
    // edge.
    editor.Hold(StateBit(isRight) | StateBit(isDown), 150);
    EXPECT_EQ(editor.Cursor().PosX, param.Width);
    EXPECT_EQ(editor.Cursor().PosY, param.Height);
    // A 20 by 80 map gives max(0, -12) = 0 across and 60 down, with the cursor at pixel 19 * 32 =
    // 608 on both axes.
    EXPECT_EQ(editor.Map().ScrollMapX, std::max(0, param.Width - 32));
    EXPECT_EQ(editor.Map().ScrollMapY, std::max(0, param.Height - 20));
    EXPECT_EQ(editor.Cursor().X, (std::min(param.Width, 32) - 1) * 32);
    EXPECT_EQ(editor.Cursor().Y, (std::min(param.Height, 20) - 1) * 32);
    // On the one-cell map the far corner is (1, 1), which already holds code 3. Placing is refused
    // there, and the object checked below is the loaded one.
    editor.Hold(StateBit(isButton1));
    const TEditorObject* placed = editor.Map().MapObject(param.Width, param.Height);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->X, editor.Cursor().X);
    EXPECT_EQ(placed->Y, editor.Cursor().Y);

    // The way back must undo the scroll exactly: the loaded object in (1, 1) has moved with the
    // view and has to return to pixel 0.
    editor.Hold(StateBit(isLeft) | StateBit(isUp), 150);
    EXPECT_EQ(editor.Cursor().PosX, 1);
    EXPECT_EQ(editor.Cursor().PosY, 1);
    EXPECT_EQ(editor.Map().ScrollMapX, 0);
    EXPECT_EQ(editor.Map().ScrollMapY, 0);
    EXPECT_EQ(editor.Map().MapObject(1, 1)->X, 0);
    EXPECT_EQ(editor.Map().MapObject(1, 1)->Y, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SmallMapLoad,
                         ::testing::Values(TSmallMapCase{"OneCell", 1, 1},
                                           TSmallMapCase{"SmallerBothWays", 10, 5},
                                           TSmallMapCase{"Narrow", 20, 80},
                                           TSmallMapCase{"Low", 128, 10}),
                         [](const ::testing::TestParamInfo<TSmallMapCase>& info) {
                             return std::string(info.param.Name);
                         });

// ---------------------------------------------------------------------------------------------
// Failed commands

enum class TBreak { NoInf, NoNlr, NoFolder, InfText, NlrOneByteShort };

// InfText is used only with TBreak::InfText. Message is given without the full stop that the error
// box adds.
struct TFailedLoadCase {
    const char* Name;
    TBreak Break;
    std::string InfText;
    std::string Message;
};

class FailedLoad : public ::testing::TestWithParam<TFailedLoadCase> {};

TEST_P(FailedLoad, ShowsTheMessageAndKeepsTheMapAsItWas) {
    const TFailedLoadCase& param = GetParam();
    TEditorHarness editor;
    WriteFullPair(editor, 64, 40);
    editor.MenuCommand(4);
    // Unsaved work in a scrolled view: an erased cell and a placed one.
    MoveCursorTo(editor, 50, 30);
    // Erasing comes first, because a cell that holds a code refuses a new object. The map now
    // differs from its files, so a load that got through even partly would lose this work.
    editor.Hold(StateBit(isButton2));
    editor.Hold(StateBit(isButton1));
    editor.Hold(StateBit(isLeft), 3);
    ASSERT_GT(editor.Map().ScrollMapX, 0);
    ASSERT_GT(editor.Map().ScrollMapY, 0);
    editor.Tick(); // releases the erased sprite

    // The files are broken only after the good load, so there is a map in the editor to lose.
    switch (param.Break) {
    case TBreak::NoInf:
        fs::remove(editor.Inf());
        break;
    case TBreak::NoNlr:
        fs::remove(editor.Nlr());
        break;
    case TBreak::NoFolder:
        fs::remove_all(editor.Folder);
        break;
    case TBreak::InfText:
        WriteBytes(editor.Inf(), param.InfText);
        break;
    case TBreak::NlrOneByteShort:
        WriteBytes(editor.Inf(), "32\r\n20\r\n");
        // One byte less than the 1280 the size calls for. The size also differs from the 64 by 40
        // map being edited, so taking it over before the codes are read would show in the
        // snapshot.
        WriteBytes(editor.Nlr(), std::string(1279, '\x01'));
        break;
    }
    const TEditorSnapshot before = Snapshot(editor);

    MenuClick(editor, 4);

    ASSERT_TRUE(editor.F().ErrorBox().Visible());
    EXPECT_EQ(editor.F().ErrorBox().Message(), param.Message + ".");
    // Compared while the box is still open, and again after Enter, since closing the box must not
    // change the map either.
    ExpectSameEditor(Snapshot(editor), before);

    editor.Key(TKey::Enter);
    EXPECT_FALSE(editor.F().ErrorBox().Visible());
    ExpectMenuOpen(editor);
    ExpectSameEditor(Snapshot(editor), before);
}

// Text that is no number, or a number too large, gets the numeric message. Readable numbers
// outside the grid get the size message, as 0, -5 and 129 do against a width limit of 128. A
// missing number counts as a bad size too.
INSTANTIATE_TEST_SUITE_P(
    Breaks, FailedLoad,
    ::testing::Values(
        TFailedLoadCase{"MissingInf", TBreak::NoInf, "", "File not found"},
        TFailedLoadCase{"MissingNlr", TBreak::NoNlr, "", "File not found"},
        TFailedLoadCase{"MissingFolder", TBreak::NoFolder, "", "Invalid filename"},
        TFailedLoadCase{"NotANumber", TBreak::InfText, "abc\r\n20\r\n", "Invalid numeric input"},
        TFailedLoadCase{"TooLargeANumber", TBreak::InfText, "99999999999\r\n20\r\n",
                        "Invalid numeric input"},
        TFailedLoadCase{"ZeroWidth", TBreak::InfText, "0\r\n20\r\n", "Invalid map size"},
        TFailedLoadCase{"NegativeHeight", TBreak::InfText, "32\r\n-5\r\n", "Invalid map size"},
        TFailedLoadCase{"WiderThanTheGrid", TBreak::InfText, "129\r\n80\r\n", "Invalid map size"},
        TFailedLoadCase{"SingleNumber", TBreak::InfText, "64\r\n", "Invalid map size"},
        TFailedLoadCase{"EmptyInf", TBreak::InfText, "", "Invalid map size"},
        TFailedLoadCase{"NlrOneByteShort", TBreak::NlrOneByteShort, "", "Read beyond end of file"}),
    [](const ::testing::TestParamInfo<TFailedLoadCase>& info) {
        return std::string(info.param.Name);
    });

// Only the codes file is protected; the size file could be written, yet must also keep its
// contents.
TEST(FailedSave, WriteProtectedFileShowsTheMessageAndKeepsBothFiles) {
    TEditorHarness editor;
    WriteBytes(editor.Inf(), "32\r\n20\r\n");
    WriteBytes(editor.Nlr(), NlrBytes(32, 20, {}));
    fs::permissions(editor.Nlr(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The placed object makes the map differ from the empty pair on disk, so a save that went
    // through would show in the bytes.
    editor.Hold(StateBit(isButton1));
    const TEditorSnapshot before = Snapshot(editor);

    MenuClick(editor, 5);

    ASSERT_TRUE(editor.F().ErrorBox().Visible());
    EXPECT_EQ(editor.F().ErrorBox().Message(), "File access denied.");
    EXPECT_EQ(ReadBytes(editor.Inf()), "32\r\n20\r\n");
    EXPECT_EQ(ReadBytes(editor.Nlr()), NlrBytes(32, 20, {}));
    editor.Key(TKey::Enter);
    EXPECT_FALSE(editor.F().ErrorBox().Visible());
    ExpectMenuOpen(editor);
    ExpectSameEditor(Snapshot(editor), before);
}

} // namespace
} // namespace mapedit::testing
