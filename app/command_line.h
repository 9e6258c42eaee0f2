#pragma once

#include <optional>
#include <string>

namespace mapedit {

// What the editor's command line asks for: run in a folder, print a text and stop, or refuse.
enum class TCommandLineAction { Run, Help, Version, UsageError };

struct TCommandLine {
    TCommandLineAction Action = TCommandLineAction::Run;
    // The working folder given; none: the folder the editor was started from.
    std::optional<std::string> Folder;
    // For Help and Version the text for standard output; for UsageError the one line for
    // standard error (with its newline).
    std::string Text;
};

// Reads `mapedit [FOLDER]`, `--help` and `--version`. Options are read in order: the first
// --help or --version wins over what follows it, and "--" ends the options, so a folder whose
// name starts with a dash can be given after it. Touches nothing outside its arguments.
TCommandLine ParseCommandLine(int argc, const char* const* argv, const std::string& version);

// Makes `folder` the working folder. Returns the one line for standard error when it does not
// exist, is not a folder or cannot be entered.
std::optional<std::string> EnterWorkingFolder(const std::string& folder);

// The start of main(): parses, prints, enters the folder. Returns the exit status when the
// editor is to stop here (0 after --help or --version, 1 for a bad folder, 2 for a usage error).
// `folderGiven`, when passed, tells whether a folder was named (and entered).
std::optional<int> ApplyCommandLine(int argc, const char* const* argv, bool* folderGiven = nullptr);

} // namespace mapedit
