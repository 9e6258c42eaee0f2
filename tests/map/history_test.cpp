/*
 * Runs the map history against real files in a temporary folder and checks what can be read back
 * afterwards. The fixture supplies a predictable clock and a history folder beside a working
 * folder; the tests store maps directly, through a save or through the background queue, then
 * compare the listing and the stored bytes with the encoders' output. Faults come from three
 * sides: files planted or altered on disk, a lock held elsewhere, and a TFileIo whose calls are
 * replaced. Results keep the outcome of a save apart from that of the history, so many tests check
 * that the second can fail while the first succeeds.
 */
#include "map/history.h"

#include "tests/map/failing_seam.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

// Sections: fixture - where the history lives - snapshots - saving - autosave - limits - failures

namespace mapedit {
namespace {

// ---------------------------------------------------------------------------------------------
// Fixture

std::string ReadBytes(const std::filesystem::path& path) {
    // A file that cannot be opened reads as no bytes and raises no error, so a comparison with
    // expected contents is what reveals a missing file.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Truncation lets a test overwrite an earlier file completely. The parent folder must exist
// already, and a failed write is not reported here.
void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Puts one code on every fourth cell of each row, shifted by row and seed. With seed 5 the code is
// 5 % 66 + 1 = 6, and cell (1, 2) gets it because 1 + 2 + 5 = 8 divides by 4. Seeds 1 and 2 fill
// different cells, so the tests use them as maps that are sure to differ. The modulo keeps codes
// within 1 to 66, so a filled cell is never 0.
TMapGrid<std::uint16_t> MapWithCodes(int width, int height, std::uint16_t seed) {
    TMapGrid<std::uint16_t> codes;
    for (int r = 1; r <= height; ++r) {
        for (int c = 1; c <= width; ++c) {
            codes(c, r) = (c + r + seed) % 4 == 0 ? static_cast<std::uint16_t>(seed % 66 + 1) : 0;
        }
    }
    return codes;
}

// Fsync reports success without doing anything while the other calls stay real. This spares the
// tests that store dozens or hundreds of snapshots a disk flush for each, and suits only tests
// that do not check flushing.
TFileIo WithoutFlush() {
    TFileIo io = TFileIo::System();
    io.Fsync = [](int) { return 0; };
    return io;
}

// A history in a temporary folder with a clock that starts at 2026-12-16 06:00:00 UTC and moves
// one second per reading, and a working folder beside it.
class HistoryTest : public ::testing::Test {
protected:
    // The process id separates test programs running at once, and the counter separates fixtures
    // within one program. The folder is cleared first because a process id can come round again
    // and meet leftovers. Only the working folder is created: the history has to make its own.
    HistoryTest() {
        static std::atomic<int> counter{0};
        Root = std::filesystem::temp_directory_path() /
               ("mapedit-history-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(Root);
        std::filesystem::create_directories(Root / "work");
        Work = Root / "work";
    }
    // The overload with an error code does not throw when a file cannot be removed. An exception
    // leaving a destructor would end the whole test program.
    ~HistoryTest() override {
        std::error_code ignored;
        std::filesystem::remove_all(Root, ignored);
    }

    // The clock lambda holds the fixture's address, so the history must not outlive the fixture.
    // Histories made by one fixture share both the folder and the clock, which lets a test open a
    // second one and see what the first left on disk.
    THistory MakeHistory(TFileIo io = TFileIo::System()) {
        return THistory(
            Root / "state" / "history", [this] { return Tick(); }, io);
    }
    // The first reading is the base itself, because the counter is raised after use; the third is
    // two seconds later. Tests rely on these exact times, so an extra reading inside the history
    // would shift them. The counter is a plain int, so histories on several threads must not share
    // this clock.
    std::chrono::system_clock::time_point Tick() {
        return std::chrono::system_clock::time_point(std::chrono::seconds(1797400800 + m_ticks++));
    }
    // The order is whatever the file system gives, and names starting with a dot are included,
    // which the checks for leftover temporary files need. The iterator throws when the folder does
    // not exist.
    std::vector<std::string> FilesIn(const std::filesystem::path& folder) const {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            files.push_back(entry.path().filename().string());
        }
        return files;
    }

    std::filesystem::path Root;
    std::filesystem::path Work;

private:
    int m_ticks = 0;
};

// ---------------------------------------------------------------------------------------------
// Where the history lives

// The XDG rule is Linux's; Windows keeps the history in %LOCALAPPDATA% (see
// file_layer_windows_test.cpp).
#ifndef _WIN32
TEST(HistoryFolderTest, StateHomeThenHomeAndOnlyAbsolutePaths) {
    struct TCase {
        const char* StateHome;
        const char* Home;
        const char* Expected;
    };
    // A null pointer stands for an unset variable. Unset, empty and relative values of the first
    // variable all fall back to the home folder, and a trailing slash must not be doubled in the
    // result.
    const TCase cases[] = {
        {"/x/state", "/home/u", "/x/state/mapedit/history"},
        {"/x/state/", "/home/u", "/x/state/mapedit/history"},
        {nullptr, "/home/u", "/home/u/.local/state/mapedit/history"},
        {"", "/home/u", "/home/u/.local/state/mapedit/history"},
        {"relative/state", "/home/u", "/home/u/.local/state/mapedit/history"},
        {"../../etc", "/home/u", "/home/u/.local/state/mapedit/history"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.StateHome ? test.StateHome : "(unset)");
        const TResult<std::filesystem::path> folder = HistoryFolderOf(test.StateHome, test.Home);
        ASSERT_TRUE(folder) << folder.Error();
        EXPECT_EQ(folder->string(), test.Expected);
    }
    // A relative HOME is not used either: the user database's home is.
    const TResult<std::filesystem::path> folder = HistoryFolderOf(nullptr, "home");
    // The outcome depends on the machine: where the user database knows a home, the path must be
    // absolute, and where it does not, the failure must carry a message. Both are accepted, but a
    // relative path never is.
    if (folder) {
        EXPECT_TRUE(folder->is_absolute()) << *folder;
    } else {
        EXPECT_FALSE(folder.Error().empty());
    }
}
#endif

// ---------------------------------------------------------------------------------------------
// Snapshots

TEST_F(HistoryTest, DiscardedMapIsKeptWithItsRecordAndReadBack) {
    THistory history = MakeHistory();
    const TMapGrid<std::uint16_t> codes = MapWithCodes(128, 80, 5);
    const THistoryResult result =
        history.TakeSnapshot(TSnapshotReason::Discarded, Work, {128, 80, codes});
    ASSERT_TRUE(result.Ok()) << result.Error();
    EXPECT_TRUE(result->Stored);

    const TSnapshotList list = history.List();
    ASSERT_TRUE(list.Ok()) << list.Error();
    ASSERT_EQ(list.Value().size(), 1u);
    const TSnapshotInfo& info = list.Value()[0];
    EXPECT_EQ(info.Id, 1u);
    EXPECT_EQ(info.Reason, "discarded");
    EXPECT_EQ(info.Time, "2026-12-16T06:00:00.000Z");
    // The same instant as the text above in milliseconds: 1797400800 seconds times 1000. It is the
    // clock's first reading.
    EXPECT_EQ(info.TimeMs, 1797400800000);
    EXPECT_EQ(info.Folder, std::filesystem::canonical(Work).string());
    EXPECT_EQ(info.Width, 128);
    EXPECT_EQ(info.Height, 80);
    // Objects are counted as cells with a code other than 0. Each row of 128 has one in every four
    // columns, so 32 per row and 32 * 80 = 2560 in all.
    int objects = 0;
    for (int r = 1; r <= 80; ++r) {
        for (int c = 1; c <= 128; ++c) {
            objects += codes(c, r) != 0;
        }
    }
    EXPECT_EQ(info.Objects, objects);

    const TSnapshotContents read = history.Read(1);
    ASSERT_TRUE(read.Ok()) << read.Error();
    // The stored bytes must be exactly what the encoders produce for the same map, so a restore
    // can write them back without encoding again. The decoded map is a separate result that can
    // fail on its own, hence its own check before it is used.
    EXPECT_EQ(read->Inf, EncodeMapInf(128, 80));
    EXPECT_EQ(read->Nlr, EncodeMapNlr({128, 80, codes}));
    ASSERT_TRUE(read->Map) << read->Map.Error();
    EXPECT_EQ(read->Map->Code(128, 80), codes(128, 80));
    EXPECT_EQ(read->Map->Code(3, 1), codes(3, 1));

    // Ids start at 1, so 0 names no map, and 2 has not been given yet. The message has to name the
    // id asked for.
    EXPECT_FALSE(history.Read(2).Ok());
    EXPECT_FALSE(history.Read(0).Ok());
    EXPECT_NE(history.Read(2).Error().find("no map with id 2"), std::string::npos);
}

// The working folder is recorded as an absolute path, however the editor names it, and a path
// with a line break or a backslash comes back as it was.
TEST_F(HistoryTest, WorkingFolderIsRecordedAbsoluteAndExactly) {
    THistory history = MakeHistory();
#ifdef _WIN32
    // A Windows name holds neither: Cyrillic and spaces there.
    const std::filesystem::path odd = Root / std::filesystem::path(u8"карта a b");
#else
    const std::filesystem::path odd = Root / "a\nb\\c";
#endif
    std::filesystem::create_directories(odd);
    ASSERT_TRUE(history.TakeSnapshot(TSnapshotReason::Discarded, odd, {32, 20, {}}).Ok());
    const std::filesystem::path previous = std::filesystem::current_path();
    // The current folder belongs to the whole process. It is put back before the result is
    // asserted, because a failing ASSERT returns at once and would leave later tests running
    // inside a folder that the fixture deletes.
    std::filesystem::current_path(Work);
    const THistoryResult relative =
        history.TakeSnapshot(TSnapshotReason::Discarded, ".", {32, 20, MapWithCodes(32, 20, 1)});
    std::filesystem::current_path(previous);
    ASSERT_TRUE(relative.Ok()) << relative.Error();
    const TSnapshotList list = history.List();
    ASSERT_EQ(list.Value().size(), 2u);
    // The listing is newest first, so the snapshot taken as "." comes before the one with the odd
    // name. Both are compared with canonical paths, since the temporary folder may itself be
    // reached through a link.
    EXPECT_EQ(list.Value()[0].Folder, PathText(std::filesystem::canonical(Work)));
    EXPECT_EQ(list.Value()[1].Folder, PathText(std::filesystem::canonical(odd)));
}

// A new snapshot is compared with one other only: the newest of the same working folder. The six
// steps store four maps: the first from Work, the one from the other folder, then b, then a again.
// Comparing with the newest of the whole history would store the fourth step, and comparing with
// all older ones would refuse the last.
TEST_F(HistoryTest, SnapshotEqualToTheNewestOfItsFolderIsNotStoredAgain) {
    THistory history = MakeHistory();
    const std::filesystem::path other = Root / "other";
    std::filesystem::create_directories(other);
    const auto a = MapWithCodes(64, 40, 1);
    const auto b = MapWithCodes(64, 40, 2);
    struct TStep {
        std::filesystem::path Folder;
        const TMapGrid<std::uint16_t>* Codes;
        bool Stored;
    };
    const TStep steps[] = {
        {Work, &a, true},  {Work, &a, false}, // the same as the newest of the folder
        {other, &a, true},                    // the same map from another folder
        {Work, &a, false},                    // still the newest of its own folder
        {Work, &b, true},  {Work, &a, true},  // equal to an older one, not to the newest
    };
    for (const TStep& step : steps) {
        const THistoryResult result =
            history.TakeSnapshot(TSnapshotReason::Discarded, step.Folder, {64, 40, *step.Codes});
        ASSERT_TRUE(result.Ok()) << result.Error();
        EXPECT_EQ(result->Stored, step.Stored);
    }
    EXPECT_EQ(history.List().Value().size(), 4u);
}

// A snapshot that cannot be read back is listed as damaged, with why, under the id of its name;
// the others keep theirs. Files that are not snapshots of ours are left alone, and one that
// claims a high id does not put later snapshots out of the listing's reach.
TEST_F(HistoryTest, DamagedSnapshotsAreListedAndForeignFilesMoveNoId) {
    THistory history = MakeHistory();
    ASSERT_TRUE(
        history.TakeSnapshot(TSnapshotReason::Discarded, Work, {32, 20, MapWithCodes(32, 20, 3)})
            .Ok());
    const std::filesystem::path folder = history.Folder();
    const std::string name = history.List().Value().at(0).File;
    ASSERT_EQ(name.substr(0, 11), "0000000001-");
    const std::string whole = ReadBytes(folder / name);
    // The remainder starts at the dash after the ten digits, so joining it to another number gives
    // a well-formed name that differs only in its id.
    const std::string hashes = name.substr(10);

    std::string changed = whole;
    // Flipping one bit leaves the length as it was, so only the checksum can tell this copy from
    // the whole one.
    changed.back() ^= 1;
    struct TCase {
        std::string File;
        std::string Bytes;
        const char* Damage; // nullptr: not listed at all
    };
    // Each damaged file has its own id and its own expected reason. The oversized one holds 3 *
    // 1048576 = 3145728 bytes. The last four carry whole snapshot bytes under names that do not
    // fit, which shows that a file is taken for a snapshot by its name first and that good
    // contents do not make up for a bad name.
    const TCase cases[] = {
        {"0000000002" + hashes, whole.substr(0, whole.size() - 7), "cut short"},
        {"0000000003" + hashes, changed, "its checksum does not match"},
        {"0000000004" + hashes, "junk", "not a snapshot"},
        {"0000000005" + hashes, std::string(3u << 20, 'x'), "larger than a snapshot can be"},
        {"9999999999" + hashes, whole + "x", "longer than its record says"},
        {"00000000006" + hashes, whole, nullptr}, // an id spelt with one zero too many
        {"0000000007-0-0.snapshot", whole, nullptr},
        {".tmp-abcdef", whole, nullptr},
        {"notes.txt", whole, nullptr},
    };
    for (const TCase& test : cases) {
        WriteBytes(folder / test.File, test.Bytes);
    }
    // This one is stored after the files are planted, so its id shows how the next number is
    // chosen when a planted name claims the highest ten-digit id.
    ASSERT_TRUE(
        history.TakeSnapshot(TSnapshotReason::Discarded, Work, {32, 20, MapWithCodes(32, 20, 4)})
            .Ok());

    const TSnapshotList list = history.List();
    ASSERT_TRUE(list.Ok()) << list.Error();
    std::vector<std::uint64_t> ids;
    for (const TSnapshotInfo& info : list.Value()) {
        ids.push_back(info.Id);
    }
    // The new id is 9999999999 + 1, which needs eleven digits. As text it would sort before
    // 9999999999, so the order must come from the numbers. Damaged files keep their place, which
    // puts the cut-short id 2 at index 5 and the untouched id 1 at index 6.
    EXPECT_EQ(ids, (std::vector<std::uint64_t>{10000000000u, 9999999999u, 5, 4, 3, 2, 1}));
    EXPECT_EQ(list.Value()[0].Damaged, "") << "the newest snapshot is listed and whole";
    EXPECT_EQ(history.Read(10000000000u)->Nlr, EncodeMapNlr({32, 20, MapWithCodes(32, 20, 4)}));
    for (const TCase& test : cases) {
        const auto listed =
            std::find_if(list.Value().begin(), list.Value().end(),
                         [&](const TSnapshotInfo& info) { return info.File == test.File; });
        SCOPED_TRACE(test.File);
        if (!test.Damage) {
            EXPECT_EQ(listed, list.Value().end());
            EXPECT_TRUE(std::filesystem::exists(folder / test.File));
            continue;
        }
        // This has to be an ASSERT: the lines after it use the iterator, which must not be the
        // end. The reason shown in the listing and the one given by Read have to agree.
        ASSERT_NE(listed, list.Value().end());
        EXPECT_EQ(listed->Damaged, test.Damage);
        const TSnapshotContents read = history.Read(listed->Id);
        EXPECT_FALSE(read.Ok());
        EXPECT_NE(read.Error().find(test.Damage), std::string::npos) << read.Error();
    }
    // What the damaged record still says is kept: whose map it was.
    EXPECT_EQ(list.Value()[5].Folder, std::filesystem::canonical(Work).string());
    EXPECT_EQ(list.Value()[6].Damaged, "");
    EXPECT_EQ(history.Read(1)->Nlr, EncodeMapNlr({32, 20, MapWithCodes(32, 20, 3)}));
}

// Ids are given once: two histories writing into one folder at once never give one id twice,
// and an id whose map was removed is not given to the next.
TEST_F(HistoryTest, TwoWritersNeverShareAnId) {
    constexpr int PerWriter = 25;
    std::vector<std::thread> writers;
    std::atomic<int> failures{0};
    for (std::uint16_t writer = 0; writer < 2; ++writer) {
        writers.emplace_back([&, writer] {
            // Each thread opens its own THistory, so the two share nothing in memory and must
            // agree on ids through the folder. SystemClock is used because the fixture's clock is
            // not made for several threads.
            THistory history(Root / "state" / "history", THistory::SystemClock, WithoutFlush());
            for (int i = 1; i <= PerWriter; ++i) {
                TMapGrid<std::uint16_t> codes;
                // The pair of loop number and writer number makes all 50 maps different. Otherwise
                // a map could equal the newest of the folder, come back as not stored, and be
                // counted as a failure.
                codes(1, 1) = static_cast<std::uint16_t>(i);
                codes(2, 1) = static_cast<std::uint16_t>(writer + 1);
                failures +=
                    !history.TakeSnapshot(TSnapshotReason::Discarded, Work, {32, 20, codes})
                         ->Stored;
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    EXPECT_EQ(failures, 0);
    THistory history = MakeHistory();
    const TSnapshotList list = history.List();
    ASSERT_EQ(list.Value().size(), 2u * PerWriter);
    std::set<std::uint64_t> ids;
    for (const TSnapshotInfo& info : list.Value()) {
        ids.insert(info.Id);
    }
    // The set drops repeats, so 50 entries mean 50 different ids. A highest id of 50 also proves
    // that none was skipped, since numbering starts at 1.
    EXPECT_EQ(ids.size(), 2u * PerWriter);
    EXPECT_EQ(*ids.rbegin(), 2u * PerWriter);
}

// A program that stops while it holds the folder's lock (Ctrl+Z at the wrong instant) costs
// a failed snapshot after a short wait, never a save that hangs.
TEST_F(HistoryTest, LockHeldByAStoppedProgramFailsTheSnapshotOnly) {
    THistory history = MakeHistory();
    // This first snapshot makes the history folder and the last-id file in it, which the test
    // needs in order to take the lock. The pair saved next goes in without the history, so that
    // the later save has a differing map to replace and a reason to call on the history.
    ASSERT_TRUE(history.TakeSnapshot(TSnapshotReason::Discarded, Work, {32, 20, {}})->Stored);
    ASSERT_TRUE(SaveMapPair(Work, {32, 20, MapWithCodes(32, 20, 1)}).Ok());
    TFd held(SystemOpenAt(AT_FDCWD, PathText(history.Folder() / "last-id").c_str(), O_RDONLY, 0));
    ASSERT_EQ(
        LockWithin(held.Get(), true, std::chrono::milliseconds(0), std::chrono::milliseconds(1)),
        TLockState::Held);
    const THistorySaveResult saved =
        SaveMapWithHistory(Work, {32, 20, MapWithCodes(32, 20, 2)}, history);
    // The lock is released before the listing is read and before any assertion can leave the test.
    // The single snapshot then found is the one stored before the lock was taken.
    held.Close();
    EXPECT_TRUE(saved.Save.Ok()) << saved.Save.Error();
    EXPECT_EQ(ReadBytes(Work / "Map0.nlr"), EncodeMapNlr({32, 20, MapWithCodes(32, 20, 2)}));
    EXPECT_FALSE(saved.History.Ok());
    EXPECT_NE(saved.History.Error().find("another program holds its lock"), std::string::npos)
        << saved.History.Error();
    EXPECT_EQ(history.List().Value().size(), 1u);
    for (const std::string& file : FilesIn(history.Folder())) {
        EXPECT_NE(file.substr(0, 5), ".tmp-") << "no temporary file is left";
    }
}

// A half pair (the kill of a save between its two renames) is kept saying which file was
// missing, not as a map of 0 x 0.
TEST_F(HistoryTest, HalfPairIsKeptSayingWhichFileWasMissing) {
    THistory history = MakeHistory();
    ASSERT_TRUE(history
                    .TakeSnapshotOfPair(TSnapshotReason::Overwritten, Work, EncodeMapInf(32, 20),
                                        "", TMissingFile::Nlr)
                    ->Stored);
    const TSnapshotList list = history.List();
    ASSERT_EQ(list.Value().size(), 1u);
    // Three separate facts are recorded: Missing names the absent file, Unloadable says why no map
    // can be made of the pair, and Damaged stays empty because the snapshot itself is intact.
    // Reading therefore succeeds and returns the bytes, and only the decoded map inside the result
    // fails.
    EXPECT_EQ(list.Value()[0].Missing, "Map0.nlr");
    EXPECT_NE(list.Value()[0].Unloadable, "");
    EXPECT_EQ(list.Value()[0].Damaged, "");
    const TSnapshotContents read = history.Read(list.Value()[0].Id);
    ASSERT_TRUE(read.Ok()) << read.Error();
    EXPECT_EQ(read->Info.Missing, "Map0.nlr");
    EXPECT_FALSE(read->Map);
}

// The history is used only when it is a folder of the user's own that no one else may write:
// whoever else can put a snapshot there chooses what the next restore writes. Modes and owners
// are POSIX's: Linux only.
#ifndef _WIN32
TEST_F(HistoryTest, FolderOthersMayWriteOrALinkIsRefused) {
    struct TCase {
        const char* Name;
        void (*Prepare)(const std::filesystem::path& history, const std::filesystem::path& root);
        const char* Message;
    };
    // The mode is set by a separate chmod because a new folder gets its mode less the process's
    // umask: with a umask of 022 it would be 0755 and not writable by others. The link case points
    // at a folder with mode 0700, so the link alone must cause the refusal.
    const TCase cases[] = {
        {"world-writable",
         [](const std::filesystem::path& history, const std::filesystem::path&) {
             std::filesystem::create_directories(history);
             ::chmod(history.c_str(), 0777);
         },
         "may be written by others (mode 0777)"},
        {"group-writable",
         [](const std::filesystem::path& history, const std::filesystem::path&) {
             std::filesystem::create_directories(history);
             ::chmod(history.c_str(), 0770);
         },
         "may be written by others (mode 0770)"},
        {"a link to a private folder",
         [](const std::filesystem::path& history, const std::filesystem::path& root) {
             std::filesystem::create_directories(root / "elsewhere");
             ::chmod((root / "elsewhere").c_str(), 0700);
             std::filesystem::create_directories(history.parent_path());
             std::filesystem::create_directory_symlink(root / "elsewhere", history);
         },
         "is a symbolic link"},
        {"another user's",
         [](const std::filesystem::path& history, const std::filesystem::path&) {
             std::filesystem::create_directories(history);
             ::chmod(history.c_str(), 0700);
             if (::geteuid() == 0) {
                 EXPECT_EQ(::chown(history.c_str(), 65534, 65534), 0);
             }
         },
         "belongs to another user (uid 65534)"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // For an ordinary user the chown is skipped, which would leave a private folder of the
        // user's own. The history would accept that, and every check below would fail.
        if (std::string_view(test.Name) == "another user's" && ::geteuid() != 0) {
            continue; // only root can give a folder away
        }
        // Each case starts without the folders of the one before. Removing the state folder
        // deletes the link itself and not what it points at, so the link's target is removed
        // separately.
        std::filesystem::remove_all(Root / "state");
        std::filesystem::remove_all(Root / "elsewhere");
        const std::filesystem::path folder = Root / "state" / "history";
        test.Prepare(folder, Root);
        THistory history = MakeHistory();
        const THistoryResult stored = history.TakeSnapshot(TSnapshotReason::Discarded, Work,
                                                           {32, 20, MapWithCodes(32, 20, 1)});
        EXPECT_FALSE(stored.Ok());
        EXPECT_NE(stored.Error().find(test.Message), std::string::npos) << stored.Error();
        EXPECT_NE(stored.Error().find("0700"), std::string::npos) << stored.Error();
        EXPECT_EQ(stored.Error().find('\n'), std::string::npos);
        // For the link case this lists the folder behind the link, so it also shows that nothing
        // was written through it. The listing, reading and autosave removal that follow must
        // refuse the folder too, not just the storing.
        EXPECT_TRUE(FilesIn(folder).empty()) << "nothing was written there";
        const TSnapshotList list = history.List();
        EXPECT_FALSE(list.Ok());
        EXPECT_EQ(list.Error(), stored.Error());
        EXPECT_FALSE(history.Read(1).Ok());
        EXPECT_FALSE(history.RemoveAutosave(Work).Ok());
    }
}
#endif

// ---------------------------------------------------------------------------------------------
// Saving

TEST_F(HistoryTest, SaveKeepsThePairItReplacesWhenItDiffers) {
    THistory history = MakeHistory();
    const auto first = MapWithCodes(32, 20, 1);
    const auto second = MapWithCodes(64, 40, 2);

    // No pair yet: nothing to keep.
    THistorySaveResult saved = SaveMapWithHistory(Work, {32, 20, first}, history);
    ASSERT_TRUE(saved.Save.Ok()) << saved.Save.Error();
    EXPECT_TRUE(saved.History.Ok());
    EXPECT_FALSE(saved.History->Stored);
    // The same map again: the pair does not change, nothing to keep.
    saved = SaveMapWithHistory(Work, {32, 20, first}, history);
    EXPECT_FALSE(saved.History->Stored);
    EXPECT_TRUE(history.List().Value().empty());

    // The old bytes are read before the save replaces them, so the kept copy can be compared with
    // what really was on disk.
    const std::string oldInf = ReadBytes(Work / "Map0.inf");
    const std::string oldNlr = ReadBytes(Work / "Map0.nlr");
    saved = SaveMapWithHistory(Work, {64, 40, second}, history);
    ASSERT_TRUE(saved.Save.Ok()) << saved.Save.Error();
    EXPECT_TRUE(saved.History->Stored) << saved.History.Error();
    EXPECT_EQ(ReadBytes(Work / "Map0.nlr"), EncodeMapNlr({64, 40, second}));

    // The id is 1 because the two earlier saves stored nothing and used up no number. The width of
    // 32 confirms that the kept map is the replaced one and not the new 64 by 40 one.
    const TSnapshotContents kept = history.Read(1);
    ASSERT_TRUE(kept.Ok()) << kept.Error();
    EXPECT_EQ(kept->Info.Reason, "overwritten");
    EXPECT_EQ(kept->Inf, oldInf);
    EXPECT_EQ(kept->Nlr, oldNlr);
    EXPECT_EQ(kept->Info.Width, 32);
}

// A pair the editor did not write (a size with extra text, more codes than needed, or a size
// it cannot load) is kept byte for byte.
TEST_F(HistoryTest, SaveKeepsAnOddPairByteForByte) {
    struct TCase {
        const char* Name;
        std::string Inf;
        std::string Nlr;
        int Width;
    };
    // A map of 32 by 20 needs 640 codes of two bytes, 1280 bytes, so 1300 leaves 20 too many. A
    // width of 0 means that no map can be made of the pair: the bytes must still be kept, but the
    // decoded map must fail.
    const TCase cases[] = {
        {"extra text and codes", "32 x\r\n20\r\n", std::string(1300, '\1'), 32},
        {"a size it cannot load", "500\n20\n", "ab", 0},
        {"only the size file", "32\r\n20\r\n", "", 0},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        THistory history = MakeHistory();
        std::filesystem::remove_all(Work);
        std::filesystem::create_directories(Work);
        WriteBytes(Work / "Map0.inf", test.Inf);
        if (!test.Nlr.empty()) {
            WriteBytes(Work / "Map0.nlr", test.Nlr);
        }
        const THistorySaveResult saved =
            SaveMapWithHistory(Work, {32, 20, MapWithCodes(32, 20, 9)}, history);
        ASSERT_TRUE(saved.Save.Ok()) << saved.Save.Error();
        ASSERT_TRUE(saved.History->Stored) << saved.History.Error();
        const TSnapshotContents kept = history.Read(1);
        ASSERT_TRUE(kept.Ok()) << kept.Error();
        EXPECT_EQ(kept->Inf, test.Inf);
        EXPECT_EQ(kept->Nlr, test.Nlr);
        EXPECT_EQ(kept->Info.Width, test.Width);
        EXPECT_EQ(kept->Map.Ok(), test.Width != 0);
        // The folder also holds the last-id file, so removing it starts the numbering again.
        // Without this the next case would not find its snapshot under id 1.
        std::filesystem::remove_all(history.Folder());
    }
}

// ---------------------------------------------------------------------------------------------
// Autosave

TEST_F(HistoryTest, AutosaveIsOneRollingSnapshotPerFolderRemovedOnSave) {
    THistory history = MakeHistory();
    const std::filesystem::path other = Root / "other";
    std::filesystem::create_directories(other);
    // An autosave of a second folder serves as a control: neither the rolling replacement nor the
    // removal for Work may touch it.
    ASSERT_TRUE(
        history.TakeSnapshot(TSnapshotReason::Autosave, other, {32, 20, MapWithCodes(32, 20, 7)})
            .Ok());

    const auto a = MapWithCodes(64, 40, 1);
    const auto b = MapWithCodes(64, 40, 2);
    ASSERT_TRUE(history.TakeSnapshot(TSnapshotReason::Autosave, Work, {64, 40, a})->Stored);
    ASSERT_TRUE(history.TakeSnapshot(TSnapshotReason::Autosave, Work, {64, 40, b})->Stored);
    EXPECT_FALSE(history.TakeSnapshot(TSnapshotReason::Autosave, Work, {64, 40, b})->Stored)
        << "nothing changed since the last autosave";
    // A discarded map equal to the autosave is still kept: it is no autosave.
    EXPECT_TRUE(history.TakeSnapshot(TSnapshotReason::Discarded, Work, {64, 40, b})->Stored);

    // Five calls stored something or tried to, yet three entries remain: the second autosave of
    // Work replaced the first, and its repeat changed nothing. Newest first, that gives the
    // discarded map, the autosave holding b, and the other folder's autosave.
    TSnapshotList list = history.List();
    ASSERT_EQ(list.Value().size(), 3u);
    EXPECT_EQ(list.Value()[0].Reason, "discarded");
    EXPECT_EQ(list.Value()[1].Reason, "autosave");
    EXPECT_EQ(history.Read(list.Value()[1].Id)->Nlr, EncodeMapNlr({64, 40, b}));
    EXPECT_EQ(list.Value()[2].Folder, std::filesystem::canonical(other).string());

    // Work held no pair, so this save adds nothing to the history. It also leaves the autosave in
    // place: removing it is a separate call, whose Stored flag says whether there was one to
    // remove. The second removal at the end therefore reports false.
    const THistorySaveResult saved = SaveMapWithHistory(Work, {64, 40, b}, history);
    ASSERT_TRUE(saved.Save.Ok());
    const THistoryResult removed = history.RemoveAutosave(Work);
    EXPECT_TRUE(removed.Ok() && removed->Stored) << removed.Error();
    list = history.List();
    ASSERT_EQ(list.Value().size(), 2u);
    EXPECT_EQ(list.Value()[0].Reason, "discarded");
    EXPECT_EQ(list.Value()[1].Reason, "autosave") << "another folder's autosave stays";
    EXPECT_FALSE(history.RemoveAutosave(Work)->Stored);
}

// Snapshots handed to the history's own thread are written in order; an autosave still queued
// when the map is saved does not come back after its removal; failures wait to be collected.
TEST_F(HistoryTest, BackgroundSnapshotsAreWrittenInOrderAndTheirFailuresCollected) {
    {
        THistory history = MakeHistory();
        ASSERT_TRUE(
            history.TakeSnapshotLater(TSnapshotReason::Autosave, Work, {32, 20, {}})->Stored);
        // The removal must report success whether the autosave is still queued or already on disk.
        // If it looked only at the disk, a queued autosave could be written afterwards and
        // reappear.
        EXPECT_TRUE(history.RemoveAutosave(Work)->Stored);
        const auto a = MapWithCodes(64, 40, 1);
        const auto b = MapWithCodes(64, 40, 2);
        ASSERT_TRUE(history.TakeSnapshotLater(TSnapshotReason::Discarded, Work, {64, 40, a}).Ok());
        ASSERT_TRUE(history.TakeSnapshotLater(TSnapshotReason::Discarded, Work, {64, 40, b}).Ok());
        // Waits for the queue before the listing is checked. The three snapshots took the clock's
        // readings 0, 1 and 2 as they were handed over, so the last shows 06:00:02 however late
        // the thread wrote it.
        history.Flush();
        const TSnapshotList list = history.List();
        ASSERT_EQ(list.Value().size(), 2u);
        EXPECT_EQ(list.Value()[0].Time, "2026-12-16T06:00:02.000Z") << "timed when handed over";
        EXPECT_EQ(list.Value()[0].Id, 3u) << "the removed autosave's id 1 is not given again";
        EXPECT_EQ(list.Value()[1].Id, 2u);
        EXPECT_EQ(history.Read(3)->Nlr, EncodeMapNlr({64, 40, b}));
        EXPECT_TRUE(history.TakeFailures().empty());
    }
    WriteBytes(Root / "blocked", "a regular file");
    THistory blocked(Root / "blocked" / "history");
    // Handing the map over succeeds although its folder can never be made, because the write
    // happens later. The failure shows only in TakeFailures, which also empties the list: the
    // second call finds nothing.
    EXPECT_TRUE(blocked.TakeSnapshotLater(TSnapshotReason::Autosave, Work, {32, 20, {}}).Ok());
    blocked.Flush();
    const std::vector<std::string> failures = blocked.TakeFailures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("Not a directory"), std::string::npos) << failures[0];
    EXPECT_TRUE(blocked.TakeFailures().empty());
}

// ---------------------------------------------------------------------------------------------
// Limits

TEST_F(HistoryTest, NewestTwoHundredAreKeptAutosavesAside) {
    THistory history = MakeHistory(WithoutFlush());
    // The autosave goes in first, which makes it the oldest entry. If it counted towards the limit
    // it would be the first to be dropped.
    ASSERT_TRUE(history.TakeSnapshot(TSnapshotReason::Autosave, Work, {32, 20, {}})->Stored);
    for (int i = 1; i <= THistory::MaxSnapshots + 5; ++i) {
        TMapGrid<std::uint16_t> codes;
        codes(1, 1) = static_cast<std::uint16_t>(i);
        const THistoryResult result =
            history.TakeSnapshot(TSnapshotReason::Discarded, Work, {32, 20, codes});
        ASSERT_TRUE(result->Stored) << i << ": " << result.Error();
    }
    const TSnapshotList list = history.List();
    // With a limit of 200, 205 discarded maps are stored, those with codes 1 to 5 are dropped, and
    // 6 to 205 stay. The autosave adds one more entry at the end, so the oldest discarded map sits
    // at index MaxSnapshots - 1.
    ASSERT_EQ(list.Value().size(), THistory::MaxSnapshots + 1u);
    EXPECT_EQ(list.Value().back().Reason, "autosave");
    const TSnapshotContents newest = history.Read(list.Value().front().Id);
    const TSnapshotContents oldest = history.Read(list.Value()[THistory::MaxSnapshots - 1].Id);
    ASSERT_TRUE(newest->Map && oldest->Map);
    EXPECT_EQ(newest->Map->Code(1, 1), THistory::MaxSnapshots + 5);
    EXPECT_EQ(oldest->Map->Code(1, 1), 6);
    for (const std::string& file : FilesIn(history.Folder())) {
        EXPECT_NE(file.substr(0, 5), ".tmp-") << "no temporary file is left";
    }
}

// ---------------------------------------------------------------------------------------------
// Failures

// The history cannot be written (its folder would lie under a regular file, so even root cannot
// make it; a full disk; a flush that fails): a one-line failure, nothing half-written listed,
// and a save still saves.
TEST_F(HistoryTest, HistoryThatCannotBeWrittenNeverStopsTheSave) {
    WriteBytes(Root / "blocked", "a regular file");
    // The replaced calls set errno as the real ones do, because the expected messages are the
    // system's texts for those error numbers. Only one call differs in each, so everything before
    // it still runs for real.
    TFileIo full = TFileIo::System();
    full.Write = [](int, const void*, std::size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    TFileIo failingFlush = TFileIo::System();
    failingFlush.Fsync = [](int) {
        errno = EIO;
        return -1;
    };
    struct TCase {
        const char* Name;
        std::filesystem::path Folder;
        TFileIo Io;
        const char* Reason;
    };
    const TCase cases[] = {
        {"under a regular file", Root / "blocked" / "history", TFileIo::System(),
         "Not a directory"},
        {"a full disk", Root / "full", full, "No space left on device"},
        {"a failing flush", Root / "flush", failingFlush, "Input/output error"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        THistory history(test.Folder, THistory::SystemClock, test.Io);
        const THistoryResult result = history.TakeSnapshot(TSnapshotReason::Discarded, Work,
                                                           {32, 20, MapWithCodes(32, 20, 1)});
        EXPECT_FALSE(result.Ok());
        EXPECT_NE(result.Error().find(test.Reason), std::string::npos) << result.Error();
        EXPECT_EQ(result.Error().find('\n'), std::string::npos) << "one line";
        const TSnapshotList list = history.List(); // fails where the folder cannot be
        EXPECT_TRUE(!list.Ok() || list->empty());
        // In the first case the folder cannot exist, and listing it would throw. In the other two
        // it must be completely empty, not merely free of temporary files.
        if (std::filesystem::is_directory(test.Folder)) {
            EXPECT_TRUE(FilesIn(test.Folder).empty()) << "no temporary file is left";
        }

        // The pair is laid down again for each case because the previous save left the same map
        // that is about to be saved. With nothing to replace, the history would not be asked to
        // store anything and could not fail. The codes file is 32 * 20 * 2 = 1280 bytes.
        std::filesystem::remove_all(Work);
        std::filesystem::create_directories(Work);
        WriteBytes(Work / "Map0.inf", "32\r\n20\r\n");
        WriteBytes(Work / "Map0.nlr", std::string(1280, '\0'));
        const THistorySaveResult saved =
            SaveMapWithHistory(Work, {32, 20, MapWithCodes(32, 20, 2)}, history);
        EXPECT_TRUE(saved.Save.Ok()) << saved.Save.Error();
        EXPECT_FALSE(saved.History.Ok());
        EXPECT_EQ(ReadBytes(Work / "Map0.nlr"), EncodeMapNlr({32, 20, MapWithCodes(32, 20, 2)}));
        const THistoryResult removed = history.RemoveAutosave(Work);
        EXPECT_FALSE(removed.Ok() && removed->Stored);
    }
}

// Every call the history makes to the file system failing in turn, while a snapshot is written
// beside an older one: it is kept whole or not at all (then with a message), no temporary file
// stays but where its own removal failed, and the next snapshot is kept.
TEST_F(HistoryTest, AFailureAtAnyStepKeepsTheSnapshotWholeOrNotAtAll) {
    using testing::TFailingSeam;
    const std::filesystem::path folder = Root / "state" / "history";
    // Rebuilds the same starting state for every run: an empty history, one snapshot written with
    // the real calls, then the counted seam for the second. The reset comes before the history is
    // made so that calls from its construction count as well, and the flush completes outstanding
    // work before the result is judged.
    const auto takeSecond = [&](int failAt) {
        std::filesystem::remove_all(folder);
        EXPECT_TRUE(
            MakeHistory()
                .TakeSnapshot(TSnapshotReason::Discarded, Work, {32, 20, MapWithCodes(32, 20, 1)})
                ->Stored);
        TFailingSeam::Reset(failAt);
        THistory history = MakeHistory(TFailingSeam::Io());
        const THistoryResult result = history.TakeSnapshot(TSnapshotReason::Discarded, Work,
                                                           {32, 20, MapWithCodes(32, 20, 2)});
        history.Flush();
        return result;
    };
    // A run in which nothing fails gives the number of calls to go through. The lower bound
    // matters: if the history bypassed the seam, the count would be 0 and the loop below would
    // pass without testing anything.
    ASSERT_TRUE(takeSecond(-1)->Stored);
    const int calls = TFailingSeam::Calls;
    ASSERT_GT(calls, 5);
    for (int step = 0; step < calls; ++step) {
        SCOPED_TRACE("call " + std::to_string(step) + " fails");
        const THistoryResult result = takeSecond(step);
        // Asked before the reset, while the seam still describes the run just made. From here on
        // the checks use the real calls, so they see what is truly on disk.
        const bool removalFailed = TFailingSeam::FailedCall("unlink");
        TFailingSeam::Reset(-1);
        EXPECT_TRUE(result.Ok() || !result.Error().empty());
        THistory history = MakeHistory();
        const TSnapshotList list = history.List();
        ASSERT_TRUE(list.Ok()) << list.Error();
        // The listing must agree with the result: two maps if the second was reported as stored,
        // otherwise only the first. A failure reported for a snapshot that is nevertheless listed
        // would break this, as would a success for one that is not.
        EXPECT_EQ(list.Value().size(), result.Ok() && result->Stored ? 2u : 1u);
        for (const TSnapshotInfo& info : list.Value()) {
            EXPECT_EQ(info.Damaged, "") << info.File;
        }
        if (!removalFailed) {
            for (const std::string& file : FilesIn(folder)) {
                EXPECT_FALSE(file.starts_with(".tmp-")) << file;
            }
        }
        // Seed 3 differs from both earlier maps, so it cannot be refused as a repeat. Storing it
        // shows that the failed call left no state behind that blocks the next snapshot.
        EXPECT_TRUE(
            history
                .TakeSnapshot(TSnapshotReason::Discarded, Work, {32, 20, MapWithCodes(32, 20, 3)})
                ->Stored);
    }
}

} // namespace
} // namespace mapedit
