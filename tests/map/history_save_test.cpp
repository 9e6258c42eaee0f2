// Saving with the history: the pair a save replaces is the one it really replaces, whoever else
// saves into the folder at the same time and whatever an interrupted save left there.

#include "child_process.h"
#include "map/history.h"
#include "map_files_fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

namespace mapedit {
namespace {

namespace fs = std::filesystem;

TMapGrid<std::uint16_t> Filled(std::uint16_t code) {
    TMapGrid<std::uint16_t> codes;
    for (int r = 1; r <= MaxMapHeight; ++r) {
        for (int c = 1; c <= MaxMapWidth; ++c) {
            codes(c, r) = code;
        }
    }
    return codes;
}

class HistorySaveTest : public ::testing::Test {
protected:
    HistorySaveTest() {
        static std::atomic<int> counter{0};
        Root = fs::temp_directory_path() / ("mapedit-history-save-" + std::to_string(::getpid()) +
                                            "-" + std::to_string(counter++));
        fs::remove_all(Root);
        Work = Root / "work";
        Kept = Root / "history";
        fs::create_directories(Work);
    }
    ~HistorySaveTest() override {
        std::error_code ignored;
        fs::remove_all(Root, ignored);
    }

    // The sizes of the maps kept as overwritten, each with its width.
    std::multiset<int> KeptWidths() const {
        std::multiset<int> widths;
        const TSnapshotList list = THistory(Kept).List();
        for (const TSnapshotInfo& info : list.Value()) {
            EXPECT_EQ(info.Reason, "overwritten");
            widths.insert(info.Width);
        }
        return widths;
    }

    fs::path Root;
    fs::path Work;
    fs::path Kept;
};

// Two writers at once: each keeps the map it replaces, so the one written first is not lost.
TEST_F(HistorySaveTest, TwoWritersAtOnceEachKeepWhatTheyReplace) {
    THistory history(Kept);
    ASSERT_TRUE(SaveMapWithHistory(Work, {10, 10, Filled(1)}, history).Save.Ok());
    // Both start while the folder is locked elsewhere, so both look at the pair before either
    // writes, unless the look is made under the lock.
    TFd lock = testing::HoldFolderLock(Work);
    ASSERT_GE(lock.Get(), 0);
    std::atomic<bool> ok20{false};
    std::atomic<bool> ok30{false};
    std::thread first([&] {
        THistory mine(Kept);
        ok20 = SaveMapWithHistory(Work, {20, 20, Filled(2)}, mine).Save.Ok();
    });
    std::thread second([&] {
        THistory mine(Kept);
        ok30 = SaveMapWithHistory(Work, {30, 30, Filled(3)}, mine).Save.Ok();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    lock.Close();
    first.join();
    second.join();
    ASSERT_TRUE(ok20 && ok30);

    const TResult<TMapData> last = LoadMapPair(Work);
    ASSERT_TRUE(last.Ok()) << last.Error();
    const int writtenFirst = last->Width == 20 ? 30 : 20;
    EXPECT_EQ(KeptWidths(), (std::multiset<int>{10, writtenFirst}));
}

// The save killed between its two renames, as the child process of the test below does it.
void SaveKilledBetweenTheRenames(const fs::path& work) {
    TFileIo killed = TFileIo::System();
    killed.Rename = [](const char* from, const char* to, unsigned flags) {
        if (PathOf(to).filename() == MapNlrName) {
            ::_exit(42); // between the two renames
        }
        return SystemRename(from, to, flags);
    };
    static_cast<void>(SaveMapPair(work, {20, 20, Filled(2)}, killed));
}

#ifdef _WIN32
// The child's test on Windows (testing::RunInChild).
TEST(HistorySaveChild, SavesAndEndsBetweenTheRenames) {
    const std::optional<std::string> plan = testing::ChildPlan();
    if (!plan) {
        GTEST_SKIP() << "the child of HistorySaveTest's interrupted save on Windows; it starts it";
    }
    SaveKilledBetweenTheRenames(PathOf(*plan));
}
#endif

// A save killed between its two renames leaves the new size beside the old codes. The next save
// keeps the map the recovery completes, never that half-made pair.
TEST_F(HistorySaveTest, ASaveAfterAnInterruptedOneKeepsTheMapRecoveryCompletes) {
    THistory history(Kept);
    ASSERT_TRUE(SaveMapWithHistory(Work, {10, 10, Filled(1)}, history).Save.Ok());
    ASSERT_EQ(testing::RunInChild([&] { SaveKilledBetweenTheRenames(Work); }, "HistorySaveChild.*",
                                  PathText(Work)),
              42);

    ASSERT_TRUE(SaveMapWithHistory(Work, {30, 30, Filled(3)}, history).Save.Ok());
    EXPECT_EQ(KeptWidths(), std::multiset<int>{20});
}

// A save refused before anything is written (the folder locked elsewhere for too long) keeps
// nothing: no map was replaced.
TEST_F(HistorySaveTest, ASaveRefusedOnTheLockKeepsNothing) {
    THistory history(Kept);
    ASSERT_TRUE(SaveMapWithHistory(Work, {10, 10, Filled(1)}, history).Save.Ok());
    TFd lock = testing::HoldFolderLock(Work);
    ASSERT_GE(lock.Get(), 0);
    const THistorySaveResult saved = SaveMapWithHistory(Work, {20, 20, Filled(2)}, history);
    lock.Close();
    EXPECT_FALSE(saved.Save.Ok());
    EXPECT_TRUE(KeptWidths().empty());
}

} // namespace
} // namespace mapedit
