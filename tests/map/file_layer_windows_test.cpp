// Where the file layer on Windows differs from Linux's: folder identity, a folder named in
// Cyrillic, a file held open by another program, links (symbolic links, junctions) and where
// the history lives. The rest of the model's tests run on both systems.

#ifdef _WIN32

#include "map/file_layer.h"
#include "map/history.h"
#include "map/map_files.h"
#include "map_files_fixtures.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace mapedit::testing {
namespace {

namespace fs = std::filesystem;

// Holds `path` open with no sharing at all, as an editor that locks its file does, until
// Release() or the end.
class THeldOpen {
public:
    // A share mode of 0 makes other attempts to open the file fail until the handle is closed. The
    // file must already exist; when it cannot be opened, Held() is false, which the tests check
    // before relying on the lock.
    explicit THeldOpen(const fs::path& path)
        : m_handle(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    // A copy would own the same handle and close it a second time.
    THeldOpen(const THeldOpen&) = delete;
    THeldOpen& operator=(const THeldOpen&) = delete;
    ~THeldOpen() { Release(); }
    bool Held() const { return m_handle != INVALID_HANDLE_VALUE; }
    void Release() {
        if (Held()) {
            ::CloseHandle(m_handle);
            // Marks the handle as gone, so the destructor does nothing after an earlier Release().
            m_handle = INVALID_HANDLE_VALUE;
        }
    }

private:
    HANDLE m_handle;
};

TEST(WindowsFiles, FoldersAreToldApartByTheirFileIndexNotTheirInode) {
    TTempFolder folder;
    fs::create_directories(folder.Path() / "a");
    fs::create_directories(folder.Path() / "b");
    TStat a{};
    TStat b{};
    TStat aAgain{};
    ASSERT_EQ(Stat(folder.Path() / "a", a), 0);
    ASSERT_EQ(Stat(folder.Path() / "b", b), 0);
    // The same folder by a detour: index and device must not depend on how the path is spelled.
    ASSERT_EQ(Stat(folder.Path() / "b" / ".." / "a", aAgain), 0);
    EXPECT_TRUE(S_ISDIR(a.st_mode));
    EXPECT_NE(a.st_ino, 0u);
    EXPECT_NE(a.st_ino, b.st_ino);
    EXPECT_EQ(a.st_ino, aAgain.st_ino);
    EXPECT_EQ(a.st_dev, aAgain.st_dev);
}

TEST(WindowsFiles, AFolderNamedInCyrillicSavesLoadsAndIsKeptInTheHistory) {
    TTempFolder root;
    // The u8 literals build the path from UTF-8, independent of the system's code page.
    const fs::path folder = root.Path() / fs::path(u8"Уровни") / fs::path(u8"карта 1");
    fs::create_directories(folder);
    const TMapGrid<std::uint16_t> grid = GridWith({{1, 1, 5}, {32, 20, 46}});
    ASSERT_TRUE(SaveMapPair(folder, {32, 20, grid}).Ok());
    const TResult<TMapData> loaded = LoadMapPair(folder);
    ASSERT_TRUE(loaded.Ok()) << loaded.Error();
    EXPECT_EQ(loaded->Width, 32);
    EXPECT_EQ(FolderListing(folder), ThePairOnly);

    THistory history(root.Path() / "history");
    // The first save went past the history, so this one, over an existing pair, accounts for the
    // single snapshot expected below.
    ASSERT_TRUE(SaveMapWithHistory(folder, {32, 20, GridWith({})}, history).Save.Ok());
    const TSnapshotList list = history.List();
    ASSERT_TRUE(list.Ok()) << list.Error();
    ASSERT_EQ(list.Value().size(), 1u);
    EXPECT_EQ(list.Value()[0].Folder, PathText(fs::canonical(folder)));
    // The comparison above uses PathText on one side and would not notice if both sides had lost
    // the letters in the same way; this looks for the letters themselves.
    EXPECT_NE(list.Value()[0].Folder.find("Уровни"), std::string::npos);
}

TEST(WindowsFiles, AFileHeldOpenElsewhereIsWaitedForBrieflyThenRefused) {
    TTempFolder folder;
    WriteOldPair(folder);
    const TFileStamp nlr = Stamp(folder.Nlr());
    {
        // Let go within the patience: the load goes through.
        THeldOpen held(folder.Nlr());
        ASSERT_TRUE(held.Held());
        // Lets go after 150 ms, while the load on the main thread is expected to be still trying.
        std::thread release([&held] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            held.Release();
        });
        const TResult<TMapData> loaded = LoadMapPair(folder.Path());
        // Joined before anything is checked: the thread uses held by reference, and destroying a
        // std::thread that was not joined ends the program.
        release.join();
        EXPECT_TRUE(loaded.Ok()) << loaded.Error();
    }
    {
        // Held throughout: the load and the save are refused, and the pair stays.
        THeldOpen held(folder.Nlr());
        ASSERT_TRUE(held.Held());
        const TResult<TMapData> loaded = LoadMapPair(folder.Path());
        EXPECT_FALSE(loaded.Ok());
        EXPECT_EQ(loaded.Error(), "File access denied");
        const TResult<void> saved = SaveMapPair(folder.Path(), {32, 20, GridWith({})});
        EXPECT_FALSE(saved.Ok());
        EXPECT_EQ(saved.Error(), "File access denied");
    }
    ExpectUnchanged(folder.Nlr(), nlr);
    // The lock ended with the block above, so the load works again. Width 64 is the old pair's;
    // the refused save would have made it 32.
    const TResult<TMapData> loaded = LoadMapPair(folder.Path());
    ASSERT_TRUE(loaded.Ok()) << loaded.Error();
    EXPECT_EQ(loaded->Width, 64);
}

TEST(WindowsFiles, APairReachedThroughLinksStaysLinkedAndTheTargetsGetTheBytes) {
    TTempFolder folder;
    const fs::path levels = folder.Path() / "levels";
    fs::create_directories(levels);
    WriteBytes(levels / "one.inf", EncodeMapInf(64, 40));
    WriteBytes(levels / "one.nlr", EncodeMapNlr({64, 40, GridWith({})}));
    std::error_code error;
    fs::create_symlink(levels / "one.inf", folder.Inf(), error);
    // The second link is tried only if the first was made, so one error code tells about both.
    // Windows may refuse symbolic links to an ordinary account, and then the test is skipped.
    if (!error) {
        fs::create_symlink(levels / "one.nlr", folder.Nlr(), error);
    }
    if (error) {
        GTEST_SKIP() << "no symbolic links here: " << error.message();
    }
    ASSERT_TRUE(SaveMapPair(folder.Path(), {32, 20, GridWith({{1, 1, 1}})}).Ok());
    // A save that renamed its new file over the link would leave an ordinary file here and the
    // target with its old bytes.
    EXPECT_TRUE(fs::is_symlink(folder.Inf()));
    EXPECT_TRUE(fs::is_symlink(folder.Nlr()));
    EXPECT_EQ(ReadBytes(levels / "one.inf"), "32\r\n20\r\n");
    // The exact listing also shows that no temporary was left beside the targets.
    EXPECT_EQ(FolderListing(levels), (std::set<std::string>{"one.inf", "one.nlr"}));
}

TEST(WindowsFiles, AMapFolderThatIsAJunctionIsSavedThrough) {
    TTempFolder folder;
    const fs::path real = folder.Path() / "real";
    const fs::path junction = folder.Path() / "junction";
    fs::create_directories(real);
    // mklink /J makes a junction without the right to make symbolic links.
    const std::wstring command =
        L"cmd /c mklink /J \"" + junction.wstring() + L"\" \"" + real.wstring() + L"\" >NUL 2>NUL";
    // The trailing "." makes the check go through the junction into the real folder, so a junction
    // that leads nowhere also skips the test.
    if (::_wsystem(command.c_str()) != 0 || !fs::exists(junction / ".")) {
        GTEST_SKIP() << "no junctions here";
    }
    TStat look{};
    // Lstat looks at the junction itself rather than at the folder it leads to.
    ASSERT_EQ(Lstat(junction, look), 0);
    EXPECT_TRUE(S_ISLNK(look.st_mode)) << "a junction is a link";
    ASSERT_TRUE(SaveMapPair(junction, {32, 20, GridWith({})}).Ok());
    // Listed through the real folder, to show that the pair arrived there.
    EXPECT_EQ(FolderListing(real), ThePairOnly);
    EXPECT_TRUE(LoadMapPair(junction).Ok());
}

TEST(WindowsFiles, TheHistoryLivesInLocalAppData) {
    const wchar_t* local = ::_wgetenv(L"LOCALAPPDATA");
    ASSERT_NE(local, nullptr);
    const TResult<fs::path> folder = DefaultHistoryFolder();
    ASSERT_TRUE(folder) << folder.Error();
    // The expected path is normalised because the variable's text may be spelled differently from
    // the folder returned.
    EXPECT_EQ(*folder, fs::path(local).lexically_normal() / "mapedit" / "history");
}

} // namespace
} // namespace mapedit::testing

#endif
