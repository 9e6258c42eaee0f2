/*
 * Turns lists of arguments into an action, a folder and a text, and checks what entering that
 * folder does to the process. A table drives one parameterised test, which builds an argv from
 * each row, parses it and compares the three results. A separate test measures the help text
 * against a terminal of 80 by 24. The last fixture builds a small folder tree on disk and moves
 * the process into it, so its set-up and tear-down must stay paired.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace mapedit {
namespace {

struct TParseCase {
    std::vector<const char*> Args; // after the program's name
    TCommandLineAction Action;
    std::optional<std::string> Folder;
    // Only the start of the text is compared, so a row whose start is empty accepts whatever text
    // comes back.
    std::string TextStart;
};

class CommandLineParse : public testing::TestWithParam<TParseCase> {};

TEST_P(CommandLineParse, GivesActionFolderAndText) {
    const TParseCase& c = GetParam();
    std::vector<const char*> argv = {"mapedit"};
    argv.insert(argv.end(), c.Args.begin(), c.Args.end());
    // The list ends in a null pointer as main's argv does, and the count leaves it out: for {"a",
    // "b"} the vector holds 4 entries and the parser is told 3.
    argv.push_back(nullptr);
    const TCommandLine line =
        ParseCommandLine(static_cast<int>(argv.size()) - 1, argv.data(), "9.8");
    EXPECT_EQ(line.Action, c.Action);
    EXPECT_EQ(line.Folder, c.Folder);
    EXPECT_EQ(line.Text.substr(0, c.TextStart.size()), c.TextStart);
    if (line.Action == TCommandLineAction::UsageError) {
        // One line, and it says where to look.
        EXPECT_EQ(line.Text.find('\n'), line.Text.size() - 1);
        // An empty text would slip through the check above, as both sides would be npos; this one
        // fails on it.
        EXPECT_NE(line.Text.find("(see mapedit --help)"), std::string::npos);
    }
}

using A = TCommandLineAction;
// The first argument that decides wins: --help before --bogus gives Help, --bogus before --help
// gives UsageError. After -- nothing is an option, so {"--", "a", "--help"} counts as two folders.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineParse,
    testing::Values(
        TParseCase{{}, A::Run, std::nullopt, ""},
        TParseCase{{"levels/castle"}, A::Run, "levels/castle", ""},
        TParseCase{{"-"}, A::Run, "-", ""}, TParseCase{{""}, A::Run, "", ""},
        TParseCase{{"--", "-odd name"}, A::Run, "-odd name", ""},
        TParseCase{{"--help"}, A::Help, std::nullopt, "Usage: mapedit [FOLDER]\n"},
        TParseCase{{"-h"}, A::Help, std::nullopt, "Usage: mapedit [FOLDER]\n"},
        TParseCase{{"castle", "--help", "--bogus"}, A::Help, std::nullopt, "Usage:"},
        TParseCase{{"--version"}, A::Version, std::nullopt, "mapedit 9.8\n"},
        TParseCase{{"--version", "--help"}, A::Version, std::nullopt, "mapedit 9.8\n"},
        TParseCase{{"--bogus"}, A::UsageError, std::nullopt, "mapedit: unknown option --bogus "},
        TParseCase{{"--bogus", "--help"}, A::UsageError, std::nullopt, "mapedit: unknown option"},
        TParseCase{{"--help=x"}, A::UsageError, std::nullopt, "mapedit: unknown option --help=x"},
        TParseCase{
            {"-x\x1b[2J"}, A::UsageError, std::nullopt, "mapedit: unknown option -x\\x1b[2J"},
        // A C1 control (CSI) and a byte that is not UTF-8 reach no terminal either.
        TParseCase{{"-x\xc2\x9b"
                    "2J\xff"},
                   A::UsageError,
                   std::nullopt,
                   "mapedit: unknown option -x\\xc2\\x9b2J\\xff"},
        TParseCase{{"a", "b"}, A::UsageError, std::nullopt, "mapedit: one folder only, not also b"},
        TParseCase{
            {"--", "a", "--help"}, A::UsageError, std::nullopt, "mapedit: one folder only"}));

TEST(CommandLineHelp, FitsAScreen) {
    const char* argv[] = {"mapedit", "--help", nullptr};
    const std::string text = ParseCommandLine(2, argv, "1").Text;
    size_t lines = 0;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        EXPECT_LE(end - start, 79U) << "wider than a terminal: " << text.substr(start, end - start);
        ++lines;
        start = end + 1;
    }
    // start stands one past the last newline, so it equals the size only when no text follows: for
    // "ab\ncd\n" it ends at 6.
    EXPECT_EQ(start, text.size()) << "the help ends with a newline";
    EXPECT_LE(lines, 24U);
}

// Entering the folder changes the process's working folder, so each case puts it back.
class WorkingFolder : public testing::Test {
protected:
    void SetUp() override {
        m_before = std::filesystem::current_path();
        // The process id keeps test programs running side by side out of each other's folders.
        m_root = std::filesystem::temp_directory_path() /
                 ("mapedit-command-line-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_root / "level");
        std::ofstream(m_root / "Map0.inf") << "32\r\n20\r\n";
    }
    void TearDown() override {
        // Leaving comes before deleting, or the process would be left in a folder that no longer
        // exists.
        std::filesystem::current_path(m_before);
        std::filesystem::remove_all(m_root);
    }
    std::filesystem::path m_before;
    std::filesystem::path m_root;
};

TEST_F(WorkingFolder, EntersAFolderAndRefusesEverythingElseWithOneLine) {
    EXPECT_EQ(EnterWorkingFolder((m_root / "level").string()), std::nullopt);
    // The temporary folder may be reached through a symbolic link, while current_path gives the
    // resolved path, hence canonical.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(m_root / "level"));

    struct TBad {
        std::string Folder;
        std::string Reason;
    };
    for (const TBad& bad : {TBad{(m_root / "missing").string(), "No such file or directory"},
                            TBad{(m_root / "Map0.inf").string(), "not a folder"},
                            TBad{"", "No such file or directory"}}) {
        const std::optional<std::string> error = EnterWorkingFolder(bad.Folder);
        // Stops the test here when there is no error, since the next line dereferences it.
        ASSERT_TRUE(error) << bad.Folder;
        EXPECT_EQ(*error, "mapedit: " + bad.Folder + ": " + bad.Reason + "\n");
        EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(m_root / "level"))
            << "a refused folder leaves the working folder as it was";
    }
}

} // namespace
} // namespace mapedit
