#include "editor_harness.h"

#include <gtest/gtest.h>

#include <fstream>

// `mapedit FOLDER` opens the folder's level at start: a pair that loads is the map, one that
// does not leaves the empty 32 x 20 map under the load's error box, no pair leaves it quietly.

namespace mapedit::testing {
namespace {

enum class TPair { Level, Broken, HalfMissing, None };

struct TStartCase {
    const char* Name;
    TPair Pair;
    int Width;           // of the map after the start
    const char* Message; // of the error box, "" for none
};

class StartLevelTest : public ::testing::TestWithParam<TStartCase> {};

TEST_P(StartLevelTest, TheFoldersLevelOpens) {
    const TStartCase& start = GetParam();
    TEditorHarness editor;
    TMapGrid<std::uint16_t> codes;
    codes(64, 40) = 1;
    switch (start.Pair) {
    case TPair::Level:
        ASSERT_TRUE(SaveMapPair(editor.Folder, {64, 40, codes}).Ok());
        break;
    case TPair::Broken:
        ASSERT_TRUE(SaveMapPair(editor.Folder, {64, 40, codes}).Ok());
        std::ofstream(editor.Inf(), std::ios::trunc) << "0\r\n40\r\n";
        break;
    case TPair::HalfMissing:
        ASSERT_TRUE(SaveMapPair(editor.Folder, {64, 40, codes}).Ok());
        std::filesystem::remove(editor.Nlr());
        break;
    case TPair::None:
        break;
    }
    editor.Hold(StateBit(isRight) | StateBit(isDown), 3); // the cursor away from (1, 1)

    editor.F().OpenLevelAtStart();
    EXPECT_EQ(editor.Map().MapWidth, start.Width);
    EXPECT_EQ(editor.F().ErrorBox().Visible(), *start.Message != '\0');
    if (*start.Message != '\0') {
        EXPECT_EQ(editor.F().ErrorBox().Message(), std::string(start.Message) + ".");
    }
    if (start.Pair == TPair::Level) {
        EXPECT_EQ(editor.F().Notices().Text(),
                  std::vector<std::string>{"Открыта карта этой папки: 64 × 40"});
        EXPECT_EQ(editor.Map().Code(64, 40), 1);
        EXPECT_EQ(editor.Cursor().PosX, 1);
        EXPECT_EQ(editor.Cursor().PosY, 1);
        EXPECT_EQ(editor.Map().ScrollMapX, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartLevelTest,
    ::testing::Values(TStartCase{"ALevel", TPair::Level, 64, ""},
                      TStartCase{"ABrokenPair", TPair::Broken, 32, "Invalid map size"},
                      TStartCase{"HalfAPair", TPair::HalfMissing, 32, "File not found"},
                      TStartCase{"NoPair", TPair::None, 32, ""}),
    [](const ::testing::TestParamInfo<TStartCase>& info) { return std::string(info.param.Name); });

// Started without a folder, the editor keeps its empty map and says what the folder holds; the
// first start for a user also says that F1 lists the keys.
TEST(StartNotices, ALevelBesideIsToldOfAndNotOpened) {
    struct TCase {
        bool Level;
        bool FirstStart;
        std::vector<std::string> Notice;
    };
    const std::vector<TCase> cases = {
        {true, false, {"В папке есть карта 64 × 40: её откроет Esc → «Загрузить карту»"}},
        {true,
         true,
         {"В папке есть карта 64 × 40: её откроет Esc → «Загрузить карту»",
          "F1 — все клавиши и действия мыши"}},
        {false, true, {"F1 — все клавиши и действия мыши"}},
        {false, false, {}},
    };
    for (const TCase& start : cases) {
        TEditorHarness editor;
        if (start.Level) {
            TMapGrid<std::uint16_t> codes;
            codes(64, 40) = 1;
            ASSERT_TRUE(SaveMapPair(editor.Folder, {64, 40, codes}).Ok());
        }
        editor.F().GreetAtStart(true, start.FirstStart);
        EXPECT_EQ(editor.F().Notices().Text(), start.Notice);
        EXPECT_EQ(editor.Map().MapWidth, 32);
        EXPECT_EQ(editor.Map().ObjectCount(), 0);
    }
}

} // namespace
} // namespace mapedit::testing
