// Tests of the palette: tab presses page the slots, slot presses choose the code to place, and
// the tab buttons show their active or passive pictures.
#include "editor_harness.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

// Sections: helpers - press sequences - presses that choose nothing - tab pictures - icons on
// the screen

namespace mapedit::testing {
namespace {

// ---------------------------------------------------------------------------------------------
// Helpers

using TIconPage = std::array<std::string, 22>;

TIconPage NumberedPage(int first) {
    TIconPage page;
    for (int slot = 1; slot <= 22; ++slot) {
        page[slot - 1] = std::to_string(first + slot - 1);
    }
    return page;
}

// The icons of tab 1..3; tab 3 has no icons for codes 47..52 and 61..66.
const std::array<TIconPage, 3> Pages = {
    NumberedPage(1),
    NumberedPage(23),
    TIconPage{"45", "46", "0",  "0",  "0",  "0", "0", "0", "53", "54", "55",
              "56", "57", "58", "59", "60", "0", "0", "0", "0",  "0",  "0"},
};

struct TPoint {
    int X;
    int Y;
};

// Centre of tab button 1..4.
constexpr TPoint Tab(int tab) {
    return {144, 640 + 32 * (tab - 1) + 16};
}

// Centre of slot 1..22's zone.
constexpr TPoint Slot(int slot) {
    return {224 + 64 * ((slot - 1) % 11) + 17, (slot <= 11 ? 656 : 720) + 17};
}

// One click of a press sequence: where, and with which button.
struct TClick {
    TPoint At;
    TMouseButton Button = TMouseButton::Left;
};

std::vector<std::string> SlotIcons(TForm1& form) {
    std::vector<std::string> names;
    for (const TMyItem* item : form.PaletteItems) {
        names.push_back(item->Image ? item->Image->Name() : "(none)");
    }
    return names;
}

std::vector<std::string> PageIcons(int tab) {
    return {Pages[tab - 1].begin(), Pages[tab - 1].end()};
}

std::array<int, 4> Flags(TForm1& form) {
    return {form.But1()->Active, form.But2()->Active, form.But3()->Active, form.But4()->Active};
}

std::array<std::string, 4> TabPictures(TForm1& form) {
    std::array<std::string, 4> names;
    for (int tab = 0; tab < 4; ++tab) {
        names[tab] = form.Buttons[tab]->Image->Name();
    }
    return names;
}

std::array<std::string, 4> PicturesForFlags(const std::array<int, 4>& flags) {
    std::array<std::string, 4> names;
    for (int tab = 0; tab < 4; ++tab) {
        names[tab] = "But" + std::to_string(tab + 1) + (flags[tab] == 1 ? "A" : "P");
    }
    return names;
}

// ---------------------------------------------------------------------------------------------
// Press sequences

struct TPressCase {
    const char* Name;
    std::vector<TClick> Clicks;
    std::string Paste;
    std::array<int, 4> Active;
    int PageShown;
};

std::ostream& operator<<(std::ostream& out, const TPressCase& c) {
    return out << c.Name;
}

const TPressCase PressCases[] = {
    {"NothingPressed", {}, "1", {1, 0, 0, 0}, 1},
    {"Tab1Slot5", {{Slot(5)}}, "5", {1, 0, 0, 0}, 1},
    {"Tab2Slot5", {{Tab(2)}, {Slot(5)}}, "27", {0, 1, 0, 0}, 2},
    {"Tab3Slot5ShowsNoIconButAssigns", {{Tab(3)}, {Slot(5)}}, "49", {0, 0, 1, 0}, 3},
    {"Tab2Slot8", {{Tab(2)}, {Slot(8)}}, "30", {0, 1, 0, 0}, 2},
    {"Tab2Slot8ThenTab1KeepsTheCode", {{Tab(2)}, {Slot(8)}, {Tab(1)}}, "30", {1, 0, 0, 0}, 1},
    {"Tab3Slot3", {{Tab(3)}, {Slot(3)}}, "47", {0, 0, 1, 0}, 3},
    {"Tab3Slot9", {{Tab(3)}, {Slot(9)}}, "53", {0, 0, 1, 0}, 3},
    {"Tab3Slot22", {{Tab(3)}, {Slot(22)}}, "66", {0, 0, 1, 0}, 3},
    {"Tab2Slot22", {{Tab(2)}, {Slot(22)}}, "44", {0, 1, 0, 0}, 2},
    {"Tab1Slot12", {{Slot(12)}}, "12", {1, 0, 0, 0}, 1},
    {"TabPressKeepsTheCode", {{Slot(7)}, {Tab(3)}}, "7", {0, 0, 1, 0}, 3},
    {"ActiveTabAgain", {{Tab(2)}, {Tab(2)}}, "1", {0, 1, 0, 0}, 2},
    {"Tab4KeepsPage3AndChoosesNothing", {{Tab(3)}, {Tab(4)}, {Slot(5)}}, "1", {0, 0, 0, 1}, 3},
    {"Tab4KeepsPage2", {{Tab(2)}, {Slot(4)}, {Tab(4)}, {Slot(9)}}, "26", {0, 0, 0, 1}, 2},
    {"Tab4FirstKeepsPage1", {{Tab(4)}, {Slot(5)}}, "1", {0, 0, 0, 1}, 1},
    {"Tab4ThenTab1ChoosesAgain", {{Tab(4)}, {Tab(1)}, {Slot(6)}}, "6", {1, 0, 0, 0}, 1},
    {"RightAndMiddleButtons",
     {{Tab(2), TMouseButton::Right}, {Slot(8), TMouseButton::Middle}},
     "30",
     {0, 1, 0, 0},
     2},
    {"MiddleOnTabRightOnSlot",
     {{Tab(3), TMouseButton::Middle}, {Slot(9), TMouseButton::Right}},
     "53",
     {0, 0, 1, 0},
     3},
    {"GapLeftOfSlot11", {{{850, 670}}}, "11", {1, 0, 0, 0}, 1},
    {"GapLeftOfSlot22", {{Tab(2)}, {{835, 721}}}, "44", {0, 1, 0, 0}, 2},
    {"LowerPartOfAnIconIsNoZone", {{{240, 695}}}, "1", {1, 0, 0, 0}, 1},
    {"MapViewChoosesNothing", {{Tab(3)}, {{300, 300}}}, "1", {0, 0, 1, 0}, 3},
    {"PreviewChoosesNothing", {{Tab(2)}, {Slot(1)}, {{950, 700}}}, "23", {0, 1, 0, 0}, 2},
};

class PalettePressTest : public ::testing::TestWithParam<TPressCase> {};

TEST_P(PalettePressTest, SetsTheCodeTheFlagsAndThePage) {
    const TPressCase& c = GetParam();
    TEditorHarness editor;
    TForm1& form = editor.F();
    for (const TClick& click : c.Clicks) {
        editor.ClickPanel(click.At.X, click.At.Y, click.Button);
    }
    EXPECT_EQ(form.PositionCur->Paste, c.Paste);
    EXPECT_EQ(Flags(form), c.Active);
    EXPECT_EQ(SlotIcons(form), PageIcons(c.PageShown));
    // The slots keep their place and size whatever they show.
    for (int slot = 1; slot <= 22; ++slot) {
        const TMyItem& item = *form.PaletteItems[slot - 1];
        EXPECT_EQ(item.Width, 34) << "slot " << slot;
        EXPECT_EQ(item.Height, 42) << "slot " << slot;
        EXPECT_EQ(item.X, 224 + 64 * ((slot - 1) % 11)) << "slot " << slot;
        EXPECT_EQ(item.Y, slot <= 11 ? 656 : 720) << "slot " << slot;
    }
    editor.Tick();
    EXPECT_EQ(TabPictures(form), PicturesForFlags(c.Active));
    EXPECT_FALSE(form.ErrorBox().Visible());
}

INSTANTIATE_TEST_SUITE_P(Sequences, PalettePressTest, ::testing::ValuesIn(PressCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------------------------
// Presses that choose nothing

// A press in the map view restarts the preview and marks the button down; over an empty cell it
// chooses nothing. Only a left press moves the cell cursor, to the cell under it, and paints the
// chosen object there.
TEST(PaletteTest, APressInTheMapViewChoosesNothingAndOnlyALeftPressMovesTheCursor) {
    TEditorHarness editor;
    TForm1& form = editor.F();
    editor.ClickPanel(Tab(2).X, Tab(2).Y);
    editor.ClickPanel(Slot(9).X, Slot(9).Y); // code 31, an animated portal
    editor.MoveMouse(400, 200);
    editor.Hold(StateBit(isRight), 2);
    ASSERT_NE(form.WinPaste->PreviewFrame, 0);
    const std::string picture = form.WinPaste->PictureName;
    const std::size_t sprites = form.DXSpriteEngine.Count();

    for (const TMouseButton button :
         {TMouseButton::Right, TMouseButton::Middle, TMouseButton::Left}) {
        const bool left = button == TMouseButton::Left;
        form.WinPaste->PreviewFrame = 2;
        editor.PressMouse(400, 200, button);
        EXPECT_EQ(form.MouseDown, 1);
        EXPECT_EQ(form.WinPaste->PreviewFrame, 0);
        EXPECT_EQ(form.WinPaste->PictureName, picture);
        EXPECT_EQ(form.PositionCur->Paste, "31");
        EXPECT_EQ(Flags(form), (std::array<int, 4>{0, 1, 0, 0}));
        EXPECT_EQ(SlotIcons(form), PageIcons(2));
        EXPECT_EQ(form.PositionCur->PosX, left ? 13 : 3);
        EXPECT_EQ(form.PositionCur->PosY, left ? 7 : 1);
        EXPECT_EQ(form.Map.Code(3, 1), 0);
        EXPECT_EQ(form.Map.Code(13, 7), left ? 31 : 0);
        EXPECT_EQ(form.DXSpriteEngine.Count(), sprites + (left ? 1 : 0));
        editor.ReleaseMouse(400, 200, button);
        EXPECT_EQ(form.MouseDown, 0);
    }
}

// Codes 47..52 have no object: holding place on an empty cell leaves it empty.
TEST(PaletteTest, ACodeWithoutAnObjectPlacesNothing) {
    TEditorHarness editor;
    TForm1& form = editor.F();
    editor.ClickPanel(Tab(3).X, Tab(3).Y);
    editor.ClickPanel(Slot(3).X, Slot(3).Y);
    ASSERT_EQ(form.PositionCur->Paste, "47");
    const std::size_t sprites = form.DXSpriteEngine.Count();
    editor.Hold(StateBit(isButton1), 3);
    EXPECT_EQ(form.Map.Code(1, 1), 0);
    EXPECT_EQ(form.Map.MapObject(1, 1), nullptr);
    EXPECT_EQ(form.DXSpriteEngine.Count(), sprites);
    EXPECT_FALSE(form.ErrorBox().Visible());
}

// With more than one tab flag set, each of tabs 1..3 assigns in turn: the highest one decides,
// and tab 4 assigns nothing.
TEST(PaletteTest, WithSeveralActiveFlagsTheHighestOfTabs1To3Decides) {
    struct TCase {
        std::array<std::uint8_t, 4> Active;
        const char* Paste;
    };
    const TCase cases[] = {
        {{1, 1, 0, 0}, "27"}, {{1, 0, 1, 0}, "49"}, {{1, 1, 1, 1}, "49"},
        {{0, 1, 0, 1}, "27"}, {{0, 0, 0, 0}, "1"},
    };
    for (const TCase& c : cases) {
        TEditorHarness editor;
        TForm1& form = editor.F();
        for (int tab = 0; tab < 4; ++tab) {
            form.Buttons[tab]->Active = c.Active[tab];
        }
        editor.ClickPanel(Slot(5).X, Slot(5).Y);
        EXPECT_EQ(form.PositionCur->Paste, c.Paste) << "expected " << c.Paste;
        // A slot press changes no flag.
        for (int tab = 0; tab < 4; ++tab) {
            EXPECT_EQ(form.Buttons[tab]->Active, c.Active[tab]) << "tab " << tab + 1;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Tab pictures

TEST(PaletteTest, TabPicturesFollowTheFlagsFromTheNextTick) {
    TEditorHarness editor;
    TForm1& form = editor.F();
    // The scene starts with four passive tabs; activation sets tab 1 for the next tick.
    EXPECT_EQ(TabPictures(form), PicturesForFlags({0, 0, 0, 0}));
    editor.Tick();
    EXPECT_EQ(TabPictures(form), PicturesForFlags({1, 0, 0, 0}));

    editor.MoveMouse(Tab(4).X, Tab(4).Y);
    editor.Tick();
    editor.PressMouse(Tab(4).X, Tab(4).Y);
    EXPECT_EQ(TabPictures(form), PicturesForFlags({1, 0, 0, 0}));
    editor.Tick();
    EXPECT_EQ(TabPictures(form), PicturesForFlags({0, 0, 0, 1}));

    // Flags set by anyone between ticks show in the next tick.
    form.But2()->Active = 1;
    form.But4()->Active = 0;
    editor.Tick();
    EXPECT_EQ(TabPictures(form), PicturesForFlags({0, 1, 0, 0}));
    for (const TMyBut* button : form.Buttons) {
        EXPECT_EQ(button->Width, 32);
        EXPECT_EQ(button->Height, 32);
    }
}

// The tick's update of the tab buttons refreshes all four from their flags.
TEST(PaletteTest, TabPicturesFollowEveryTabsFlag) {
    const TPictureList& pictures = EmbeddedPictures().DXImageCursor;
    for (int active = 0; active < 4; ++active) {
        TSpriteEngine engine;
        TTabButtons buttons{};
        for (TMyBut*& button : buttons) {
            button = engine.Create<TMyBut>();
        }
        buttons[active]->Active = 1;
        ShowTabPictures(buttons, pictures);
        for (int tab = 0; tab < 4; ++tab) {
            ASSERT_NE(buttons[tab]->Image, nullptr) << "active " << active + 1;
            EXPECT_EQ(buttons[tab]->Image->Name(),
                      "But" + std::to_string(tab + 1) + (tab == active ? "A" : "P"))
                << "active " << active + 1;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Icons on the screen

// Page 3's icons "53".."60" are 34 x 34 in a 34 x 42 slot: centred, so 4 pixels lower.
TEST(PaletteTest, Page3IconsAreDrawnInTheirSlotsTheSmallOnesCentred) {
    TEditorHarness editor;
    TForm1& form = editor.F();
    editor.ClickPanel(Tab(3).X, Tab(3).Y);
    editor.MoveMouse(500, 100);
    editor.Tick();
    const TBackBuffer& screen = form.BackBuffer();
    for (int slot = 1; slot <= 22; ++slot) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        const TPicture& icon = *form.PaletteItems[slot - 1]->Image;
        ASSERT_EQ(icon.Name(), Pages[2][slot - 1]);
        const bool small = slot >= 9 && slot <= 16;
        EXPECT_EQ(icon.Width(), 34);
        EXPECT_EQ(icon.Height(), small ? 34 : 42);
        const int left = 224 + 64 * ((slot - 1) % 11);
        const int top = (slot <= 11 ? 656 : 720) + (small ? 4 : 0);
        EXPECT_TRUE(PictureDrawnAt(screen, icon, left, top));
    }
}

} // namespace
} // namespace mapedit::testing
