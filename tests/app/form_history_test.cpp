#include "editor_harness.h"
#include "map/history.h"
#include "map/map_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

// The editor's history: what each command and each way out keeps of the map, and a history that
// cannot be written never holding the editor up.

namespace mapedit::testing {
namespace {

// The reasons of the snapshots kept, newest first.
std::vector<std::string> Reasons(TEditorHarness& editor) {
    editor.F().History()->Flush();
    const TSnapshotList list = THistory(*editor.HistoryFolder).List();
    EXPECT_TRUE(list.Ok()) << list.Error();
    std::vector<std::string> reasons;
    for (const TSnapshotInfo& info : list.Value()) {
        reasons.push_back(info.Reason);
    }
    return reasons;
}

// The newest kept map.
TSnapshotContents Newest(TEditorHarness& editor) {
    const THistory history(*editor.HistoryFolder);
    const TSnapshotList list = history.List();
    return list.Value().empty() ? Failure("nothing is kept") : history.Read(list.Value()[0].Id);
}

void PlaceOne(TEditorHarness& editor) {
    editor.Cursor().Paste = "1";
    editor.Hold(Place | Right);
    editor.Tick();
}

struct TDiscardCase {
    const char* Name;
    void (*Discard)(TEditorHarness& editor);
};

const TDiscardCase DiscardCases[] = {
    {"Exit", [](TEditorHarness& e) { e.MenuCommand(2); }},
    {"CloseCommand",
     [](TEditorHarness& e) {
         TEvent quit;
         quit.Kind = TEventKind::Quit;
         e.Send(quit);
     }},
    {"NewMap", [](TEditorHarness& e) { e.MenuCommand(3); }},
    {"Load",
     [](TEditorHarness& e) {
         TMapGrid<std::uint16_t> codes;
         codes(2, 1) = 1; // the map as the user saved it, if they did
         ASSERT_TRUE(SaveMapPair(e.Folder, {32, 20, codes}).Ok());
         e.MenuCommand(4);
     }},
};

class FormDiscard : public ::testing::TestWithParam<TDiscardCase> {};

// Each way of throwing the map away keeps it when it has unsaved changes, with its codes; an
// unchanged map and an empty one are not kept.
TEST_P(FormDiscard, KeepsAnUnsavedMapOnly) {
    {
        TEditorHarness editor(std::filesystem::path("history"));
        GetParam().Discard(editor); // the empty start-up map: nothing to keep
        EXPECT_EQ(Reasons(editor), std::vector<std::string>{});
    }
    {
        TEditorHarness editor(std::filesystem::path("history"));
        PlaceOne(editor);
        editor.MenuCommand(5); // saved: nothing unsaved to keep
        GetParam().Discard(editor);
        EXPECT_EQ(Reasons(editor), std::vector<std::string>{});
    }
    TEditorHarness editor(std::filesystem::path("history"));
    PlaceOne(editor);
    GetParam().Discard(editor);
    ASSERT_EQ(Reasons(editor), std::vector<std::string>{"discarded"});
    const TSnapshotContents kept = Newest(editor);
    ASSERT_TRUE(kept->Map) << kept.Error();
    EXPECT_EQ(kept->Map->Code(2, 1), 1);
    EXPECT_EQ(kept->Info.Folder, std::filesystem::canonical(editor.Folder).string());
}

INSTANTIATE_TEST_SUITE_P(Ways, FormDiscard, ::testing::ValuesIn(DiscardCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A save keeps the pair it replaces when it differs; the autosave comes a minute of the
// platform's clock after the first unsaved change, rolls, and goes with the next save.
TEST(FormHistory, SaveKeepsWhatItReplacesAndAutosaveRollsUntilTheSave) {
    TEditorHarness editor(std::filesystem::path("history"));
    PlaceOne(editor);
    editor.MenuCommand(5);
    EXPECT_EQ(Reasons(editor), std::vector<std::string>{}) << "nothing was replaced";
    editor.Hold(Place | Down);
    editor.Tick();
    editor.MenuCommand(5);
    EXPECT_EQ(Reasons(editor), std::vector<std::string>{"overwritten"});

    editor.Hold(Place | Down);
    editor.Tick(); // the unsaved change is seen now
    editor.Platform.Now += TForm1::AutosaveIntervalMs - 200;
    editor.Tick();
    EXPECT_EQ(Reasons(editor), std::vector<std::string>{"overwritten"}) << "not yet a minute";
    editor.Platform.Now += 200;
    editor.Tick();
    EXPECT_EQ(Reasons(editor), (std::vector<std::string>{"autosave", "overwritten"}));
    editor.Hold(Place | Down);
    editor.Platform.Now += TForm1::AutosaveIntervalMs;
    editor.Tick();
    EXPECT_EQ(Reasons(editor), (std::vector<std::string>{"autosave", "overwritten"}))
        << "one rolling autosave";
    EXPECT_EQ(Newest(editor)->Map->Code(2, 4), 1) << "the newer map replaced it";

    editor.MenuCommand(5);
    EXPECT_EQ(Reasons(editor), (std::vector<std::string>{"overwritten", "overwritten"}));
}

// The message loop wakes for the autosave even while the menu holds the ticks.
TEST(FormHistory, AutosaveIsTakenWithTheMenuOpen) {
    TEditorHarness editor(std::filesystem::path("history"));
    PlaceOne(editor);
    editor.Key(TKey::Escape);
    EXPECT_EQ(editor.F().MsUntilAutosave(editor.Platform.Now),
              static_cast<int>(TForm1::AutosaveIntervalMs));
    editor.Platform.Now += TForm1::AutosaveIntervalMs;
    editor.F().CheckAutosave();
    EXPECT_EQ(Reasons(editor), std::vector<std::string>{"autosave"});
}

// A history folder that cannot be made: the save, the exit and the new map go ahead, each
// failure told in one line.
TEST(FormHistory, HistoryThatCannotBeWrittenHoldsNothingUp) {
    TEditorHarness editor(std::filesystem::path("blocked") / "history");
    std::ofstream(editor.Folder.parent_path() / "blocked") << "a file, not a folder";
    std::vector<std::string> warnings;
    editor.F().WarningLog = &warnings;
    PlaceOne(editor);
    editor.MenuCommand(5);
    editor.Hold(Place | Down);
    editor.Tick();
    editor.MenuCommand(5);
    ASSERT_FALSE(editor.F().ErrorBox().Visible());
    const TResult<TMapData> saved = LoadMapPair(editor.Folder);
    ASSERT_TRUE(saved.Ok());
    EXPECT_EQ(saved->Code(2, 2), 1);

    editor.Hold(Place | Down);
    editor.Tick();
    editor.MenuCommand(3);
    EXPECT_EQ(editor.Map().ObjectCount(), 0);
    editor.F().History()->Flush();
    editor.F().CheckAutosave();
    ASSERT_EQ(warnings.size(), 2u) << "the save's snapshot and the new map's";
    for (const std::string& line : warnings) {
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        EXPECT_NE(line.find("history"), std::string::npos) << line;
    }
}

} // namespace
} // namespace mapedit::testing
