#include "child_process.h"
#include "map/map_files.h"
#include "map_files_fixtures.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>
// What a test needs of Linux alone: FIFOs, sockets and devices in place of the pair, inode
// flags, owners and modes. The Windows build runs the rest; file_layer_windows_test.cpp has
// Windows' own cases. A save ended midway runs in a child process on both systems: a fork on
// Linux, the test program started again on Windows.
#ifndef _WIN32
#include "hostile_folders.h"
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#endif

// Sections: fixtures - a crash or a failure at every step - modes and owners - files that are
// not regular files - the working folder removed - symbolic links - hostile folders - what the
// save leaves alone

namespace mapedit::testing {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Fixtures

TMapData MapOf(int width, int height, const TMapGrid<std::uint16_t>& grid) {
    TResult<TMapData> parsed =
        DecodeMapPair(EncodeMapInf(width, height), EncodeMapNlr({width, height, grid}));
    return *parsed;
}

bool SameMap(const TMapData& a, const TMapData& b) {
    return a.Width == b.Width && a.Height == b.Height && a.Codes == b.Codes;
}

std::string Describe(const TResult<TMapData>& result) {
    if (!result.Ok()) {
        return "no map: " + result.Error();
    }
    return std::to_string(result->Width) + " x " + std::to_string(result->Height);
}

#ifndef _WIN32
// Runs `work` in a child process that reports a line of text back, and gives that text, or
// nullopt when the child did not end by itself within `seconds` (it is then killed).
std::optional<std::string> InChild(const std::function<std::string()>& work, unsigned seconds) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        ::alarm(seconds);
        const std::string text = work();
        [[maybe_unused]] const ssize_t wrote = ::write(pipeFds[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string text;
    char chunk[256];
    ssize_t got;
    while ((got = ::read(pipeFds[0], chunk, sizeof chunk)) > 0) {
        text.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return text;
}

// Sets or clears an inode flag (append-only, immutable) as chattr does; false where the file
// system or the process cannot.
bool SetInodeFlag(const fs::path& path, int flag, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | flag) : (flags & ~flag);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

#endif

// ---------------------------------------------------------------------------------------------
// A crash or a failure at every step

// A seam that counts the save's system calls and, at a chosen one, ends the process before or
// after making it, or fails it. Optionally it behaves as a file system that cannot exchange two
// files (then rollback has neither exchange nor link).
enum class TAt { Before, After, Fail };

struct TStepPlan {
    int Step = -1;
    TAt At = TAt::Before;
    bool NoExchange = false;
    int Calls = 0;
    bool Reached = false;
};

TStepPlan Steps;
constexpr int KilledStatus = 42;

// True for the chosen call, which is then ended or failed as planned (before it is made).
bool ArriveAt() {
    if (Steps.Calls++ != Steps.Step) {
        return false;
    }
    Steps.Reached = true;
    if (Steps.At == TAt::Before) {
        ::_exit(KilledStatus);
    }
    return true;
}

int Finish(bool chosen, int result) {
    if (chosen && Steps.At == TAt::After) {
        ::_exit(KilledStatus);
    }
    return result;
}

ssize_t StepWrite(int fd, const void* data, std::size_t size) {
    const bool chosen = ArriveAt();
    if (chosen && Steps.At == TAt::Fail) {
        errno = ENOSPC;
        return -1;
    }
    const ssize_t wrote = SystemWrite(fd, data, size);
    if (chosen && Steps.At == TAt::After) {
        ::_exit(KilledStatus);
    }
    return wrote;
}

int StepFsync(int fd) {
    const bool chosen = ArriveAt();
    if (chosen && Steps.At == TAt::Fail) {
        errno = EIO;
        return -1;
    }
    return Finish(chosen, SystemFsync(fd));
}

int StepRename(const char* from, const char* to, unsigned flags) {
    const bool chosen = ArriveAt();
    if (chosen && Steps.At == TAt::Fail) {
        errno = EIO;
        return -1;
    }
    if (Steps.NoExchange && (flags & (RENAME_EXCHANGE | RENAME_NOREPLACE)) != 0) {
        errno = EINVAL;
        return Finish(chosen, -1);
    }
    return Finish(chosen, SystemRename(from, to, flags));
}

int StepUnlink(const char* path) {
    const bool chosen = ArriveAt();
    if (chosen && Steps.At == TAt::Fail) {
        errno = EIO;
        return -1;
    }
    return Finish(chosen, SystemUnlink(path));
}

const TFileIo StepIo{&StepWrite, &StepFsync, &StepRename, &StepUnlink};

// The save that the crash tests end midway: the map every case writes over the old one.
TMapGrid<std::uint16_t> NewGrid() {
    return GridWith({{1, 1, 5}, {32, 20, 46}});
}

// The child's side: the save into `folder` with the seam planned to end the process at a call,
// with KilledStatus. Should the save go on past it, the process ends all the same: 1 when the
// call was reached, 2 when the save made fewer calls.
[[noreturn]] void SaveAndEndAt(const fs::path& folder, int step, TAt at, bool noExchange) {
    Steps = {};
    Steps.Step = step;
    Steps.At = at;
    Steps.NoExchange = noExchange;
    static_cast<void>(SaveMapPair(folder, {32, 20, NewGrid()}, StepIo));
    ::_exit(Steps.Reached ? 1 : 2);
}

// The save ended at a call, in a child process; the child's exit status.
int SaveEndedInChild(const fs::path& folder, int step, TAt at, bool noExchange) {
    const std::string plan = std::to_string(step) + " " + std::to_string(static_cast<int>(at)) +
                             " " + (noExchange ? "1 " : "0 ") + PathText(folder);
    return RunInChild([&] { SaveAndEndAt(folder, step, at, noExchange); }, "SaveInterruptedChild.*",
                      plan);
}

#ifdef _WIN32
// The child's test on Windows: the plan's save, ended where it says.
TEST(SaveInterruptedChild, SavesAndEndsWhereThePlanSays) {
    const std::optional<std::string> plan = ChildPlan();
    if (!plan) {
        GTEST_SKIP() << "the child of SaveInterrupted's crash tests on Windows; they start it";
    }
    std::istringstream fields(*plan);
    int step = 0;
    int at = 0;
    int noExchange = 0;
    fields >> step >> at >> noExchange;
    fields.ignore(1);
    std::string folder;
    std::getline(fields, folder);
    SaveAndEndAt(PathOf(folder), step, static_cast<TAt>(at), noExchange != 0);
}
#endif

enum class TLayout { OldPair, FreshFolder, Symlinks };

struct TCrashCase {
    const char* Name;
    TLayout Layout;
    bool NoExchange;
};

class SaveInterrupted : public ::testing::TestWithParam<TCrashCase> {
protected:
    // The folder as the case starts it: an old 128 x 80 pair (through links into "levels" for
    // the symbolic-link case), or nothing.
    void Prepare(const TTempFolder& folder) {
        if (GetParam().Layout == TLayout::FreshFolder) {
            return;
        }
        fs::path inf = folder.Inf();
        fs::path nlr = folder.Nlr();
        if (GetParam().Layout == TLayout::Symlinks) {
            fs::create_directory(folder.Path() / "levels");
            inf = folder.Path() / "levels" / "a.inf";
            nlr = folder.Path() / "levels" / "a.nlr";
            fs::create_symlink("levels/a.inf", folder.Inf()); // relative
            fs::create_symlink(nlr, folder.Nlr());            // absolute
        }
        WriteBytes(inf, EncodeMapInf(128, 80));
        WriteBytes(nlr, EncodeMapNlr({128, 80, m_old}));
    }

    // Only the pair (and the links' folder with its two targets) is in the folder.
    void ExpectNothingElse(const TTempFolder& folder) {
        if (GetParam().Layout == TLayout::Symlinks) {
            EXPECT_EQ(FolderListing(folder.Path()),
                      (std::set<std::string>{"Map0.inf", "Map0.nlr", "levels"}));
            EXPECT_EQ(FolderListing(folder.Path() / "levels"),
                      (std::set<std::string>{"a.inf", "a.nlr"}));
            EXPECT_TRUE(fs::is_symlink(folder.Inf()));
            EXPECT_TRUE(fs::is_symlink(folder.Nlr()));
        } else {
            EXPECT_EQ(FolderListing(folder.Path()), ThePairOnly);
        }
    }

    // A fresh load gives exactly the old map or the new one, never a mix; in a fresh folder,
    // nothing or the new one.
    void ExpectOldOrNew(const TTempFolder& folder, bool mustBeOld) {
        const TResult<TMapData> loaded = LoadMapPair(folder.Path());
        if (GetParam().Layout == TLayout::FreshFolder && !loaded.Ok()) {
            EXPECT_EQ(loaded.Error(), "File not found");
            return;
        }
        ASSERT_TRUE(loaded.Ok()) << loaded.Error();
        const bool isOld = SameMap(*loaded, MapOf(128, 80, m_old));
        const bool isNew = SameMap(*loaded, MapOf(32, 20, m_new));
        EXPECT_TRUE(isOld || isNew) << "a mixed map loaded: " << Describe(loaded);
        if (mustBeOld) {
            EXPECT_TRUE(isOld || GetParam().Layout == TLayout::FreshFolder)
                << "a failed save changed the map";
        }
    }

    // The next save writes a third map and leaves nothing else behind.
    void ExpectNextSaveClean(const TTempFolder& folder) {
        const TResult<void> saved = SaveMapPair(folder.Path(), {64, 40, m_third});
        ASSERT_TRUE(saved.Ok()) << saved.Error();
        const TResult<TMapData> loaded = LoadMapPair(folder.Path());
        ASSERT_TRUE(loaded.Ok()) << loaded.Error();
        EXPECT_TRUE(SameMap(*loaded, MapOf(64, 40, m_third)));
        ExpectNothingElse(folder);
    }

    // Whether the raw files on disk hold the new size beside the old codes.
    bool Mixed(const TTempFolder& folder) {
        return ReadBytes(folder.Inf()) == EncodeMapInf(32, 20) &&
               ReadBytes(folder.Nlr()) != EncodeMapNlr({32, 20, m_new});
    }

    // The number of calls a whole save makes.
    int CountCalls() {
        TTempFolder folder;
        Prepare(folder);
        Steps = {};
        Steps.NoExchange = GetParam().NoExchange;
        EXPECT_TRUE(SaveMapPair(folder.Path(), {32, 20, m_new}, StepIo).Ok());
        return Steps.Calls;
    }

    const TMapGrid<std::uint16_t> m_old = PatternGrid();
    const TMapGrid<std::uint16_t> m_new = NewGrid();
    const TMapGrid<std::uint16_t> m_third = GridWith({{64, 40, 300}});
};

TEST_P(SaveInterrupted, ACrashAtAnyStepLeavesTheOldMapOrTheNew) {
    const int calls = CountCalls();
    ASSERT_GT(calls, 8);
    int mixedOnDisk = 0;
    for (int step = 0; step < calls; ++step) {
        for (const TAt at : {TAt::Before, TAt::After}) {
            SCOPED_TRACE("killed " + std::string(at == TAt::Before ? "before" : "after") +
                         " call " + std::to_string(step));
            TTempFolder folder;
            Prepare(folder);
            ASSERT_EQ(SaveEndedInChild(folder.Path(), step, at, GetParam().NoExchange),
                      KilledStatus)
                << "the save did not stop at the step";
            mixedOnDisk += Mixed(folder) ? 1 : 0;
            ExpectOldOrNew(folder, false);
            ExpectNextSaveClean(folder);
        }
    }
    // The crashes did hit the moment between the two renames, which the journal mends.
    if (GetParam().Layout != TLayout::FreshFolder) {
        EXPECT_GT(mixedOnDisk, 0);
    }
}

TEST_P(SaveInterrupted, AFailureAtAnyStepLeavesTheOldMapOrTheNew) {
    const int calls = CountCalls();
    for (int step = 0; step < calls; ++step) {
        SCOPED_TRACE("call " + std::to_string(step) + " fails");
        TTempFolder folder;
        Prepare(folder);
        Steps = {};
        Steps.Step = step;
        Steps.At = TAt::Fail;
        Steps.NoExchange = GetParam().NoExchange;
        const TResult<void> result = SaveMapPair(folder.Path(), {32, 20, m_new}, StepIo);
        EXPECT_TRUE(Steps.Reached);
        ExpectOldOrNew(folder, !result.Ok());
        if (!result.Ok() && GetParam().Layout == TLayout::FreshFolder) {
            EXPECT_EQ(FolderListing(folder.Path()), std::set<std::string>{});
        } else if (!result.Ok()) {
            ExpectNothingElse(folder);
        }
        ExpectNextSaveClean(folder);
    }
}

TEST_P(SaveInterrupted, ARepairThatCannotBeMadeRefusesTheLoad) {
    // Killed right after the first rename of the pair: the new size beside the old codes.
    TTempFolder folder;
    Prepare(folder);
    const int calls = CountCalls();
    int step = 0;
    for (; step < calls; ++step) {
        TTempFolder probe;
        Prepare(probe);
        SaveEndedInChild(probe.Path(), step, TAt::After, GetParam().NoExchange);
        if (Mixed(probe) || (GetParam().Layout == TLayout::FreshFolder && fs::exists(probe.Inf()) &&
                             !fs::exists(probe.Nlr()))) {
            break;
        }
    }
    ASSERT_LT(step, calls) << "no step leaves the first file renamed and not the second";
    ASSERT_EQ(SaveEndedInChild(folder.Path(), step, TAt::After, GetParam().NoExchange),
              KilledStatus);

    // A folder where nothing can be renamed or removed (read-only): the load is refused.
    const TFileIo readOnly{&SystemWrite, &SystemFsync,
                           [](const char*, const char*, unsigned) {
                               errno = EROFS;
                               return -1;
                           },
                           [](const char*) {
                               errno = EROFS;
                               return -1;
                           }};
    const TResult<TMapData> refused = LoadMapPair(folder.Path(), readOnly);
    EXPECT_FALSE(refused.Ok()) << Describe(refused);
    EXPECT_EQ(refused.Error(), "File access denied");

    // Once the folder may be written, the editor's start-up call mends it.
    const TResult<void> recovered = RecoverMapPair(folder.Path());
    EXPECT_TRUE(recovered.Ok()) << recovered.Error();
    ExpectNothingElse(folder);
    const TResult<TMapData> loaded = LoadMapPair(folder.Path());
    ASSERT_TRUE(loaded.Ok()) << loaded.Error();
    EXPECT_TRUE(SameMap(*loaded, MapOf(32, 20, m_new))) << Describe(loaded);
}

const TCrashCase CrashCases[] = {
    {"OverAnOldPair", TLayout::OldPair, false},
    {"IntoAFreshFolder", TLayout::FreshFolder, false},
#ifndef _WIN32
    {"ThroughSymbolicLinks", TLayout::Symlinks, false},
#endif
    {"OverAnOldPairWithoutExchange", TLayout::OldPair, true},
};

INSTANTIATE_TEST_SUITE_P(Layouts, SaveInterrupted, ::testing::ValuesIn(CrashCases),
                         [](const ::testing::TestParamInfo<TCrashCase>& info) {
                             return std::string(info.param.Name);
                         });

// Without an exchange (and never with link()), a failed second rename still puts the old
// "Map0.inf" back.
TEST(MapFileSaving, FailedSecondRenameWithoutExchangePutsTheOldInfBack) {
    TTempFolder folder;
    WriteOldPair(folder);
    fs::permissions(folder.Inf(), fs::perms::owner_read | fs::perms::owner_write |
                                      fs::perms::group_read | fs::perms::group_write);
    const std::string oldInf = ReadBytes(folder.Inf());
    const std::string oldNlr = ReadBytes(folder.Nlr());
    // The renames: journal, "Map0.inf", "Map0.nlr": the third fails.
    static int renames;
    renames = 0;
    const TFileIo io{&SystemWrite, &SystemFsync,
                     [](const char* from, const char* to, unsigned flags) {
                         if ((flags & (RENAME_EXCHANGE | RENAME_NOREPLACE)) != 0) {
                             errno = EINVAL;
                             return -1;
                         }
                         if (++renames == 3) {
                             errno = EXDEV;
                             return -1;
                         }
                         return SystemRename(from, to, 0);
                     },
                     &SystemUnlink};
    const TResult<void> result = SaveMapPair(folder.Path(), {32, 20, PatternGrid()}, io);
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(result.Error(), "I/O error " + std::to_string(EXDEV));
    EXPECT_EQ(ReadBytes(folder.Inf()), oldInf);
    EXPECT_EQ(ReadBytes(folder.Nlr()), oldNlr);
#ifndef _WIN32
    EXPECT_EQ(fs::status(folder.Inf()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::group_write);
#endif
    EXPECT_EQ(FolderListing(folder.Path()), ThePairOnly);
}

TEST(MapFileRecovery, NothingToDoIsFine) {
    TTempFolder folder;
    EXPECT_TRUE(RecoverMapPair(folder.Path()).Ok());
    EXPECT_TRUE(RecoverMapPair(folder.Path() / "no-such-folder").Ok());
    WriteOldPair(folder);
    const TFileStamp inf = Stamp(folder.Inf());
    EXPECT_TRUE(RecoverMapPair(folder.Path()).Ok());
    ExpectUnchanged(folder.Inf(), inf);
    EXPECT_EQ(FolderListing(folder.Path()), ThePairOnly);
}

#ifndef _WIN32
// A journal this process did not write and may not trust is neither acted on nor removed.
TEST(MapFileRecovery, AJournalOfAnotherUserIsRefusedAndKept) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to give the journal to another user";
    }
    TTempFolder folder;
    WriteOldPair(folder);
    const fs::path journal = folder.Path() / ".Map0.journal";
    WriteBytes(journal, "planted\n");
    ASSERT_EQ(::chown(journal.c_str(), 12345, 12345), 0);
    const TFileStamp inf = Stamp(folder.Inf());

    const TResult<TMapData> loaded = LoadMapPair(folder.Path());
    EXPECT_FALSE(loaded.Ok());
    EXPECT_EQ(loaded.Error(), "File access denied");
    const TResult<void> saved = SaveMapPair(folder.Path(), {32, 20, GridWith({})});
    EXPECT_FALSE(saved.Ok());
    EXPECT_EQ(saved.Error(), "File access denied");
    ExpectUnchanged(folder.Inf(), inf);
    EXPECT_EQ(ReadBytes(journal), "planted\n");
}

#endif

TEST(MapFileRecovery, ADamagedJournalIsAnIoErrorAndKept) {
    TTempFolder folder;
    WriteOldPair(folder);
    const fs::path journal = folder.Path() / ".Map0.journal";
    WriteBytes(journal, "mapedit save journal 1\ninf .Map0.inf.mapedit-abc");
    const TResult<TMapData> loaded = LoadMapPair(folder.Path());
    EXPECT_FALSE(loaded.Ok());
    EXPECT_EQ(loaded.Error(), "I/O error " + std::to_string(EIO));
    EXPECT_TRUE(fs::exists(journal));
}

TEST(MapFileLocking, ALoadDoesNotWaitForeverOnAFolderLockedElsewhere) {
    TTempFolder folder;
    WriteOldPair(folder);
    TFd lock = HoldFolderLock(folder.Path());
    ASSERT_GE(lock.Get(), 0);
    const TResult<TMapData> loaded = LoadMapPair(folder.Path());
    lock.Close();
    EXPECT_FALSE(loaded.Ok());
    EXPECT_EQ(loaded.Error(), "I/O error " + std::to_string(EWOULDBLOCK));
    EXPECT_TRUE(LoadMapPair(folder.Path()).Ok());
}

#ifndef _WIN32
// ---------------------------------------------------------------------------------------------
// Modes and owners

TEST(MapFileSaving, SetuidSetgidAndStickyBitsAreDropped) {
    TTempFolder folder;
    WriteOldPair(folder);
    ASSERT_EQ(::chmod(folder.Nlr().c_str(), 04755), 0);
    ASSERT_EQ(::chmod(folder.Inf().c_str(), 03664), 0);
    ASSERT_TRUE(SaveMapPair(folder.Path(), {32, 20, GridWith({})}).Ok());
    struct stat info {};
    ASSERT_EQ(::stat(folder.Nlr().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u);
    ASSERT_EQ(::stat(folder.Inf().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0664u);
}

TEST(MapFileSaving, RootKeepsTheOwnerAndGroupOfAnotherUsersPair) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root may give a file to another user";
    }
    TTempFolder folder;
    WriteOldPair(folder);
    ASSERT_EQ(::chown(folder.Inf().c_str(), 12345, 12346), 0);
    ASSERT_EQ(::chown(folder.Nlr().c_str(), 12345, 12345), 0);
    ASSERT_EQ(::chmod(folder.Nlr().c_str(), 04640), 0);
    ASSERT_TRUE(SaveMapPair(folder.Path(), {32, 20, GridWith({{1, 1, 1}})}).Ok());
    struct stat info {};
    ASSERT_EQ(::stat(folder.Inf().c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 12345u);
    EXPECT_EQ(info.st_gid, 12346u);
    ASSERT_EQ(::stat(folder.Nlr().c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 12345u);
    EXPECT_EQ(info.st_gid, 12345u);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadBytes(folder.Inf()), "32\r\n20\r\n");
    EXPECT_EQ(FolderListing(folder.Path()), ThePairOnly);
}

// ---------------------------------------------------------------------------------------------
// Files that are not regular files

enum class TOddFile { Fifo, Socket, Device };

struct TOddCase {
    const char* Name;
    TOddFile Kind;
    bool Inf; // which file of the pair is odd
};

class OddMapFile : public ::testing::TestWithParam<TOddCase> {
protected:
    void SetUp() override {
        WriteOldPair(m_folder);
        const fs::path odd = GetParam().Inf ? m_folder.Inf() : m_folder.Nlr();
        fs::remove(odd);
        switch (GetParam().Kind) {
        case TOddFile::Fifo:
            ASSERT_EQ(::mkfifo(odd.c_str(), 0644), 0);
            break;
        case TOddFile::Socket: {
            m_socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            ASSERT_LT(odd.string().size(), sizeof address.sun_path);
            std::strcpy(address.sun_path, odd.c_str());
            ASSERT_EQ(::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            ASSERT_EQ(::listen(m_socket, 1), 0);
            break;
        }
        case TOddFile::Device:
            fs::create_symlink("/dev/zero", odd);
            break;
        }
    }
    void TearDown() override {
        if (m_socket >= 0) {
            ::close(m_socket);
        }
    }
    TTempFolder m_folder;
    int m_socket = -1;
};

TEST_P(OddMapFile, LoadRefusesAtOnce) {
    const fs::path folder = m_folder.Path();
    const std::optional<std::string> message = InChild(
        [&folder] {
            const TResult<TMapData> result = LoadMapPair(folder);
            return result.Ok() ? std::string("loaded") : result.Error();
        },
        5);
    ASSERT_TRUE(message) << "the load blocked or crashed";
    EXPECT_EQ(*message, "I/O error " + std::to_string(EINVAL));
}

TEST_P(OddMapFile, SaveRefusesAndLeavesItAlone) {
    const fs::path folder = m_folder.Path();
    const fs::path odd = GetParam().Inf ? m_folder.Inf() : m_folder.Nlr();
    const fs::path other = GetParam().Inf ? m_folder.Nlr() : m_folder.Inf();
    const TFileStamp otherBefore = Stamp(other);
    struct stat before {};
    ASSERT_EQ(::lstat(odd.c_str(), &before), 0);
    const std::optional<std::string> message = InChild(
        [&folder] {
            const TResult<void> result = SaveMapPair(folder, {32, 20, GridWith({})});
            return result.Ok() ? std::string("saved") : result.Error();
        },
        5);
    ASSERT_TRUE(message) << "the save blocked or crashed";
    EXPECT_EQ(*message, "I/O error " + std::to_string(EINVAL));
    struct stat after {};
    ASSERT_EQ(::lstat(odd.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    ExpectUnchanged(other, otherBefore);
    EXPECT_EQ(FolderListing(folder), ThePairOnly);
}

INSTANTIATE_TEST_SUITE_P(Kinds, OddMapFile,
                         ::testing::Values(TOddCase{"FifoAsInf", TOddFile::Fifo, true},
                                           TOddCase{"FifoAsNlr", TOddFile::Fifo, false},
                                           TOddCase{"SocketAsNlr", TOddFile::Socket, false},
                                           TOddCase{"DeviceAsInf", TOddFile::Device, true}),
                         [](const ::testing::TestParamInfo<TOddCase>& info) {
                             return std::string(info.param.Name);
                         });

// ---------------------------------------------------------------------------------------------
// The working folder removed

TEST(MapFileFolders, AWorkingFolderRemovedIsAnInvalidFilename) {
    TTempFolder folder;
    WriteOldPair(folder);
    const fs::path path = folder.Path();
    const std::optional<std::string> messages = InChild(
        [&path] {
            if (::chdir(path.c_str()) != 0) {
                return std::string("chdir failed");
            }
            fs::remove_all(path);
            const TResult<TMapData> loaded = LoadMapPair(".");
            const TResult<void> saved = SaveMapPair(".", {32, 20, GridWith({})});
            const TResult<void> recovered = RecoverMapPair(".");
            return (loaded.Ok() ? std::string("loaded") : loaded.Error()) + "|" +
                   (saved.Ok() ? std::string("saved") : saved.Error()) + "|" +
                   (recovered.Ok() ? "ok" : recovered.Error());
        },
        5);
    ASSERT_TRUE(messages);
    EXPECT_EQ(*messages, "Invalid filename|Invalid filename|ok");
}

// ---------------------------------------------------------------------------------------------
// Symbolic links

TEST(MapFileLinks, ASymlinkedPairStaysLinkedAndTheTargetsGetTheBytes) {
    TTempFolder folder;
    const fs::path levels = folder.Path() / "levels";
    const fs::path deeper = folder.Path() / "elsewhere";
    fs::create_directories(levels);
    fs::create_directories(deeper);
    WriteBytes(levels / "one.inf", "64\r\n40\r\n");
    WriteBytes(deeper / "one.nlr", EmptyNlr(64, 40));
    ASSERT_EQ(::chmod((levels / "one.inf").c_str(), 0640), 0);
    fs::create_symlink("levels/one.inf", folder.Inf());
    // A chain of two links, the second absolute.
    fs::create_symlink(deeper / "one.nlr", levels / "link.nlr");
    fs::create_symlink("levels/link.nlr", folder.Nlr());

    const TMapGrid<std::uint16_t> grid = GridWith({{2, 1, 1}});
    ASSERT_TRUE(SaveMapPair(folder.Path(), {32, 20, grid}).Ok());

    EXPECT_TRUE(fs::is_symlink(folder.Inf()));
    EXPECT_TRUE(fs::is_symlink(folder.Nlr()));
    EXPECT_TRUE(fs::is_symlink(levels / "link.nlr"));
    EXPECT_EQ(ReadBytes(levels / "one.inf"), "32\r\n20\r\n");
    EXPECT_EQ(ReadBytes(deeper / "one.nlr"), EncodeMapNlr({32, 20, grid}));
    EXPECT_EQ(fs::status(levels / "one.inf").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(FolderListing(folder.Path()),
              (std::set<std::string>{"Map0.inf", "Map0.nlr", "levels", "elsewhere"}));
    EXPECT_EQ(FolderListing(levels), (std::set<std::string>{"one.inf", "link.nlr"}));
    EXPECT_EQ(FolderListing(deeper), std::set<std::string>{"one.nlr"});
    const TResult<TMapData> loaded = LoadMapPair(folder.Path());
    ASSERT_TRUE(loaded.Ok()) << loaded.Error();
    EXPECT_EQ(loaded->Code(2, 1), 1);
}

TEST(MapFileLinks, ADanglingLinkIsCreatedThrough) {
    TTempFolder folder;
    fs::create_directories(folder.Path() / "levels");
    fs::create_symlink("levels/new.inf", folder.Inf());
    fs::create_symlink(folder.Path() / "levels" / "new.nlr", folder.Nlr());
    ASSERT_TRUE(SaveMapPair(folder.Path(), {32, 20, GridWith({})}).Ok());
    EXPECT_TRUE(fs::is_symlink(folder.Inf()));
    EXPECT_EQ(ReadBytes(folder.Path() / "levels" / "new.inf"), "32\r\n20\r\n");
    EXPECT_EQ(ReadBytes(folder.Path() / "levels" / "new.nlr"), EmptyNlr(32, 20));
}

TEST(MapFileLinks, ALinkIntoAMissingFolderIsAnInvalidFilename) {
    TTempFolder folder;
    fs::create_symlink("nowhere/new.inf", folder.Inf());
    const TResult<void> result = SaveMapPair(folder.Path(), {32, 20, GridWith({})});
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(result.Error(), "Invalid filename");
    EXPECT_EQ(FolderListing(folder.Path()), std::set<std::string>{"Map0.inf"});
}

TEST(MapFileLinks, ALoopOfLinksIsAnIoError) {
    TTempFolder folder;
    fs::create_symlink("Map0.inf", folder.Inf());
    const TResult<void> saved = SaveMapPair(folder.Path(), {32, 20, GridWith({})});
    EXPECT_EQ(saved.Error(), "I/O error " + std::to_string(ELOOP));
    const TResult<TMapData> loaded = LoadMapPair(folder.Path());
    EXPECT_EQ(loaded.Error(), "I/O error " + std::to_string(ELOOP));
}

// ---------------------------------------------------------------------------------------------
// Hostile folders

class HostileFolder : public ::testing::TestWithParam<hostile::THostileCase> {};

// Whatever a load, a recovery and a save do in the level, nothing outside it changes, and the
// save says what the case expects.
TEST_P(HostileFolder, NothingOutsideTheLevelChanges) {
    const hostile::THostileCase& hostileCase = GetParam();
    if (hostileCase.NeedsRoot && ::geteuid() != 0) {
        GTEST_SKIP() << "needs root to give files to another user";
    }
    TTempFolder folder;
    const hostile::TSandbox box{folder.Path()};
    fs::create_directories(box.Level());
    fs::create_directories(box.Outside());
    hostileCase.Build(box);
    const auto outside = hostile::Census(box.Outside());

    const TResult<TMapData> loaded = LoadMapPair(box.Level());
    EXPECT_EQ(hostile::Census(box.Outside()), outside) << "after the load";
    const TResult<void> recovered = RecoverMapPair(box.Level());
    EXPECT_EQ(hostile::Census(box.Outside()), outside) << "after the recovery";
    const TResult<void> saved = SaveMapPair(box.Level(), {32, 20, GridWith({{1, 1, 5}})});
    EXPECT_EQ(hostile::Census(box.Outside()), outside) << "after the save";
    EXPECT_FALSE(saved.Ok());
    EXPECT_EQ(saved.Error(), hostileCase.SaveMessage);
    EXPECT_FALSE(loaded.Ok() && !recovered.Ok());
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileFolder, ::testing::ValuesIn(hostile::HostileCases()),
                         [](const ::testing::TestParamInfo<hostile::THostileCase>& info) {
                             return info.param.Name;
                         });

// The user's own links, and those of a folder's owner in a folder only they may write, are
// followed as before; a link of someone else in a folder others may write is not, even to read.
TEST(MapFileLinks, OnlyLinksTheKernelWouldFollowAreFollowed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to give a link to another user";
    }
    TTempFolder folder;
    WriteBytes(folder.Path() / "a.inf", "64\r\n40\r\n");
    WriteBytes(folder.Path() / "a.nlr", EmptyNlr(64, 40));
    fs::create_symlink("a.inf", folder.Inf());
    fs::create_symlink("a.nlr", folder.Nlr());
    ASSERT_TRUE(LoadMapPair(folder.Path()).Ok());
    ASSERT_EQ(::lchown(folder.Nlr().c_str(), hostile::OtherUser, hostile::OtherUser), 0);
    EXPECT_TRUE(LoadMapPair(folder.Path()).Ok()) << "a folder only its owner may write";
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0777), 0);
    EXPECT_EQ(LoadMapPair(folder.Path()).Error(), "File access denied");
    ASSERT_EQ(::chown(folder.Path().c_str(), hostile::OtherUser, hostile::OtherUser), 0);
    EXPECT_TRUE(LoadMapPair(folder.Path()).Ok()) << "the folder owner's own link";
}

// Two levels whose files link into one shared folder: a save of one never clears what a save of
// the other left there for its recovery.
TEST(MapFileLinks, ASaveLeavesAnotherLevelsTemporariesInASharedFolder) {
    TTempFolder folder;
    const fs::path shared = folder.Path() / "shared";
    const fs::path one = folder.Path() / "one";
    const fs::path two = folder.Path() / "two";
    for (const fs::path& each : {shared, one, two}) {
        fs::create_directories(each);
    }
    const TMapGrid<std::uint16_t> oldGrid = PatternGrid();
    const TMapGrid<std::uint16_t> newGrid = GridWith({{1, 1, 5}});
    for (const char* level : {"one", "two"}) {
        const fs::path dir = folder.Path() / level;
        WriteBytes(dir / "Map0.inf", EncodeMapInf(128, 80));
        WriteBytes(shared / (std::string(level) + ".nlr"), EncodeMapNlr({128, 80, oldGrid}));
        fs::create_symlink(shared / (std::string(level) + ".nlr"), dir / "Map0.nlr");
    }
    // Level one's save is killed between its two renames, until that leaves a mixed pair.
    bool mixed = false;
    for (int step = 0; step < 40 && !mixed; ++step) {
        const pid_t child = ::fork();
        if (child == 0) {
            Steps = {};
            Steps.Step = step;
            Steps.At = TAt::After;
            static_cast<void>(SaveMapPair(one, {32, 20, newGrid}, StepIo));
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        mixed = ReadBytes(one / "Map0.inf") == EncodeMapInf(32, 20) &&
                ReadBytes(shared / "one.nlr") != EncodeMapNlr({32, 20, newGrid});
        if (!mixed) {
            ASSERT_TRUE(SaveMapPair(one, {128, 80, oldGrid}).Ok());
        }
    }
    ASSERT_TRUE(mixed) << "no step left level one half saved";

    ASSERT_TRUE(SaveMapPair(two, {32, 20, newGrid}).Ok());
    const TResult<TMapData> loaded = LoadMapPair(one);
    ASSERT_TRUE(loaded.Ok()) << loaded.Error();
    EXPECT_TRUE(SameMap(*loaded, MapOf(32, 20, newGrid)) ||
                SameMap(*loaded, MapOf(128, 80, oldGrid)))
        << "a mixed map loaded: " << Describe(loaded);
}

#endif

// ---------------------------------------------------------------------------------------------
// What the save leaves alone

TEST(MapFileSaving, FilesThatAreNotTheEditorsStay) {
    TTempFolder folder;
    WriteOldPair(folder);
    const std::set<std::string> theirs{".Map0.inf.old", ".Map0.inf.AbC123", ".Map0.nlr.mapedit-",
                                       ".Map0.nlr.mapedit-toolong", "Map0.inf~"};
    for (const std::string& name : theirs) {
        WriteBytes(folder.Path() / name, "the user's " + name);
    }
    ASSERT_TRUE(SaveMapPair(folder.Path(), {32, 20, GridWith({})}).Ok());
    ASSERT_TRUE(RecoverMapPair(folder.Path()).Ok());
    std::set<std::string> expected = theirs;
    expected.insert(ThePairOnly.begin(), ThePairOnly.end());
    EXPECT_EQ(FolderListing(folder.Path()), expected);
    for (const std::string& name : theirs) {
        EXPECT_EQ(ReadBytes(folder.Path() / name), "the user's " + name);
    }
}

TEST(MapFileSaving, TemporariesOfAKilledSaveAreRemoved) {
    TTempFolder folder;
    WriteOldPair(folder);
    WriteBytes(folder.Path() / ".Map0.inf.mapedit-Ab12Cd", "32\r\n");
    WriteBytes(folder.Path() / ".Map0.nlr.mapedit-xY3456", "partial");
    WriteBytes(folder.Path() / ".Map0.journal.mapedit-QQ0000", "mapedit save");
    ASSERT_TRUE(RecoverMapPair(folder.Path()).Ok());
    EXPECT_EQ(FolderListing(folder.Path()), ThePairOnly);
}

#ifndef _WIN32
// A save that an inode flag on `flagged` (the folder or one of the pair) forbids is refused before
// any temporary is made, and the pair stays as it was.
void ExpectTheFlagRefusesTheSave(const TTempFolder& folder, const std::filesystem::path& flagged,
                                 int flag, const char* unsupported) {
    const TFileStamp inf = Stamp(folder.Inf());
    if (!SetInodeFlag(flagged, flag, true)) {
        GTEST_SKIP() << unsupported;
    }
    const TResult<void> result = SaveMapPair(folder.Path(), {32, 20, GridWith({})});
    SetInodeFlag(flagged, flag, false);
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(result.Error(), "File access denied");
    ExpectUnchanged(folder.Inf(), inf);
    EXPECT_EQ(FolderListing(folder.Path()), ThePairOnly);
}

TEST(MapFileSaving, AnAppendOnlyFolderRefusesAndGetsNoTemporary) {
    TTempFolder folder;
    WriteOldPair(folder);
    ExpectTheFlagRefusesTheSave(folder, folder.Path(), FS_APPEND_FL,
                                "the file system or the process cannot make a folder append-only");
}

TEST(MapFileSaving, AnImmutableFileRefusesTheSave) {
    TTempFolder folder;
    WriteOldPair(folder);
    ExpectTheFlagRefusesTheSave(folder, folder.Nlr(), FS_IMMUTABLE_FL,
                                "the file system or the process cannot make a file immutable");
}

#endif

} // namespace
} // namespace mapedit::testing
