// Tests of the selection preview: the picture it shows for the chosen code, one step of an
// animated series per tick, restarted by every mouse press.
#include "editor_harness.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace mapedit::testing {
namespace {

// How the preview shows one object code: a still picture (Steps 0) or the series Base0, Base1,
// .. up to Base(Steps - 1).
struct TPreviewCase {
    int Code;
    const char* Base;
    int Steps;
};

std::ostream& operator<<(std::ostream& out, const TPreviewCase& c) {
    return out << "code " << c.Code;
}

constexpr TPreviewCase PreviewCases[] = {
    {1, "Кирпич", 0},      {2, "Лестница", 0},  {3, "Бетон", 0},     {4, "Железо", 0},
    {5, "Огонь", 4},       {6, "Ключ", 8},      {7, "Жизнь", 4},     {8, "Turel", 4},
    {9, "Tros0", 0},       {10, "Tros1", 0},    {11, "Tros2", 0},    {12, "Shipy", 0},
    {13, "ShipyBlood", 0}, {14, "Press", 15},   {15, "Circular", 3}, {16, "ShokV", 7},
    {17, "ShokH", 7},      {18, "Mine", 18},    {19, "Ghost", 4},    {20, "SceletRest", 0},
    {21, "SceletRest", 0}, {22, "Disk", 11},    {23, "T1", 0},       {24, "T2", 0},
    {25, "T3", 0},         {26, "T4", 0},       {27, "T5", 0},       {28, "T6", 0},
    {29, "T7", 0},         {30, "T8", 0},       {31, "IPort", 3},    {32, "IIPort", 3},
    {33, "Door0", 0},      {34, "Door1", 0},    {35, "Door2", 0},    {36, "IPlayer", 0},
    {37, "IIPlayer", 0},   {38, "ShootGun", 4}, {39, "Bulets", 7},   {40, "Silver", 11},
    {41, "Gold", 11},      {42, "Crown", 11},   {43, "Automat", 4},  {44, "ABulets", 8},
    {45, "Laser", 4},      {46, "LBulets", 10},
};

// The pictures the preview shows in the ticks after the code was chosen: a series once round
// and back to its first picture, a still picture twice.
std::vector<std::string> ShownAfterChoosing(const TPreviewCase& c) {
    if (c.Steps == 0) {
        return {c.Base, c.Base};
    }
    std::vector<std::string> names;
    for (int step = 0; step <= c.Steps; ++step) {
        names.push_back(c.Base + std::to_string(step % c.Steps));
    }
    return names;
}

// Clicks the tab and the slot of code 1..66.
void Choose(TEditorHarness& editor, int code) {
    const int tab = (code - 1) / 22 + 1;
    const int slot = (code - 1) % 22 + 1;
    editor.ClickPanel(144, 640 + 32 * (tab - 1) + 16, TMouseButton::Left);
    editor.ClickPanel(224 + 64 * ((slot - 1) % 11) + 17, (slot <= 11 ? 656 : 720) + 17);
    ASSERT_EQ(editor.F().PositionCur->Paste, std::to_string(code));
}

// The pictures shown in the next n ticks.
std::vector<std::string> NextPictures(TEditorHarness& editor, int ticks) {
    std::vector<std::string> names;
    for (int tick = 0; tick < ticks; ++tick) {
        editor.Tick();
        const TWinPaste& preview = *editor.F().WinPaste;
        names.push_back(preview.Image ? preview.Image->Name() : "(none)");
        EXPECT_EQ(preview.PictureName, names.back()) << "tick " << tick + 1;
    }
    return names;
}

class WinPasteCodeTest : public ::testing::TestWithParam<TPreviewCase> {};

TEST_P(WinPasteCodeTest, ShowsTheCodesPictureOrSeriesOneStepPerTick) {
    const TPreviewCase& c = GetParam();
    TEditorHarness editor;
    Choose(editor, c.Code);
    const std::vector<std::string> expected = ShownAfterChoosing(c);
    EXPECT_EQ(NextPictures(editor, static_cast<int>(expected.size())), expected);
    const TWinPaste& preview = *editor.F().WinPaste;
    EXPECT_EQ(preview.PreviewFrame, c.Steps == 0 ? 0 : 1);
    EXPECT_EQ(preview.Width, 32);
    EXPECT_EQ(preview.Height, 32);
    EXPECT_FALSE(editor.F().ErrorBox().Visible());
}

INSTANTIATE_TEST_SUITE_P(EveryObject, WinPasteCodeTest, ::testing::ValuesIn(PreviewCases));

TEST(WinPasteTest, EveryPictureThePreviewCanShowIsA32By32PictureOfTheObjectList) {
    const TPictureList& dxImage = EmbeddedPictures().DXImage;
    for (const TPreviewCase& c : PreviewCases) {
        for (const std::string& name : ShownAfterChoosing(c)) {
            const TPicture* picture = dxImage.TryFind(name);
            ASSERT_NE(picture, nullptr) << name << " of code " << c.Code;
            EXPECT_EQ(picture->Width(), 32) << name;
            EXPECT_EQ(picture->Height(), 32) << name;
        }
    }
}

TEST(WinPasteTest, StartsWithTheBrickAtItsPlace) {
    TEditorHarness editor;
    const TWinPaste& preview = *editor.F().WinPaste;
    EXPECT_EQ(preview.PictureName, "Кирпич");
    ASSERT_NE(preview.Image, nullptr);
    EXPECT_EQ(preview.Image->Name(), "Кирпич");
    EXPECT_EQ(preview.X, 940);
    EXPECT_EQ(preview.Y, 685);
    EXPECT_EQ(preview.Z(), 4);
    EXPECT_EQ(NextPictures(editor, 3), (std::vector<std::string>{"Кирпич", "Кирпич", "Кирпич"}));
    EXPECT_EQ(preview.PreviewFrame, 0);
}

// A press anywhere restarts the series at its first picture and keeps the chosen code.
TEST(WinPasteTest, APressAnywhereRestartsTheAnimation) {
    struct TPlace {
        const char* Name;
        int X;
        int Y;
    };
    const TPlace places[] = {
        {"map view", 400, 300}, {"tab 1", 144, 656},       {"tab 4", 144, 752},
        {"slot 18", 625, 737},  {"empty panel", 180, 700}, {"preview", 950, 700},
    };
    for (const TPlace& place : places) {
        SCOPED_TRACE(place.Name);
        TEditorHarness editor;
        Choose(editor, 18);
        editor.MoveMouse(place.X, place.Y);
        EXPECT_EQ(NextPictures(editor, 5),
                  (std::vector<std::string>{"Mine0", "Mine1", "Mine2", "Mine3", "Mine4"}));
        editor.PressMouse(place.X, place.Y, TMouseButton::Right);
        editor.ReleaseMouse(place.X, place.Y, TMouseButton::Right);
        EXPECT_EQ(editor.F().PositionCur->Paste, "18");
        EXPECT_EQ(NextPictures(editor, 3), (std::vector<std::string>{"Mine0", "Mine1", "Mine2"}));
    }
}

// A code without an object leaves the preview on its last picture, no longer animated.
TEST(WinPasteTest, ACodeAbove46FreezesTheLastPicture) {
    TEditorHarness editor;
    const TWinPaste& preview = *editor.F().WinPaste;
    Choose(editor, 18);
    editor.ClickPanel(144, 720); // tab 3: the mine runs on from its first picture
    editor.MoveMouse(370, 670);  // slot 3, code 47
    EXPECT_EQ(NextPictures(editor, 8).back(), "Mine7");
    editor.PressMouse(370, 670);
    editor.ReleaseMouse(370, 670);
    ASSERT_EQ(editor.F().PositionCur->Paste, "47");
    EXPECT_EQ(NextPictures(editor, 4),
              (std::vector<std::string>{"Mine7", "Mine7", "Mine7", "Mine7"}));
    EXPECT_EQ(preview.PreviewFrame, 0);

    // An animated code again starts from its first picture.
    editor.ClickPanel(144, 656);      // tab 1
    editor.ClickPanel(481 + 16, 670); // slot 5, the fire
    EXPECT_EQ(NextPictures(editor, 2), (std::vector<std::string>{"Огонь0", "Огонь1"}));
}

// A still picture after a series shows at once, and the series after it starts afresh.
TEST(WinPasteTest, AStaticCodeAfterAnAnimatedOneShowsAtOnce) {
    TEditorHarness editor;
    const TWinPaste& preview = *editor.F().WinPaste;
    Choose(editor, 22);
    EXPECT_EQ(NextPictures(editor, 3), (std::vector<std::string>{"Disk0", "Disk1", "Disk2"}));
    Choose(editor, 20);
    EXPECT_EQ(NextPictures(editor, 2), (std::vector<std::string>{"SceletRest", "SceletRest"}));
    EXPECT_EQ(preview.PreviewFrame, 0);
    Choose(editor, 21);
    EXPECT_EQ(NextPictures(editor, 1), (std::vector<std::string>{"SceletRest"}));
    Choose(editor, 14);
    EXPECT_EQ(NextPictures(editor, 2), (std::vector<std::string>{"Press0", "Press1"}));
}

} // namespace
} // namespace mapedit::testing
