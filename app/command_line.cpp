// The editor's command line: `mapedit [FOLDER]`, `--help`, `--version`.

#include "app/command_line.h"
#include "map/file_layer.h"
#include "map/printable_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#ifdef _WIN32
#include <direct.h>
#endif

#ifndef MAPEDIT_VERSION
#define MAPEDIT_VERSION "unknown"
#endif

namespace mapedit {

namespace {

const char* const HelpText =
    "Usage: mapedit [FOLDER]\n"
    "The tile-map editor of the two-player platform game. It works in FOLDER\n"
    "(default: the current folder), where it keeps the map as Map0.inf and Map0.nlr.\n"
    "\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the version and exit\n"
    "\n"
    "Keys: the arrows move the cursor, Z or Space places, X or Enter erases,\n"
    "Esc opens the menu, Ctrl+Z and Ctrl+Y undo and redo, Tab shows the whole map.\n"
    "Maps replaced or thrown away are kept in ~/.local/state/mapedit/history/\n"
    "(maptool history lists them, maptool restore brings one back).\n"
    "More in mapedit(1).\n";

TCommandLine UsageError(const std::string& problem) {
    return {TCommandLineAction::UsageError, {}, "mapedit: " + problem + " (see mapedit --help)\n"};
}

} // namespace

TCommandLine ParseCommandLine(int argc, const char* const* argv, const std::string& version) {
    TCommandLine result;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
        if (isOption) {
            if (arg == "--") {
                optionsEnded = true;
            } else if (arg == "-h" || arg == "--help") {
                return {TCommandLineAction::Help, {}, HelpText};
            } else if (arg == "--version") {
                return {TCommandLineAction::Version, {}, "mapedit " + version + "\n"};
            } else {
                return UsageError("unknown option " + PrintableText(arg));
            }
            continue;
        }
        if (result.Folder) {
            return UsageError("one folder only, not also " + PrintableText(arg));
        }
        result.Folder = arg;
    }
    return result;
}

std::optional<std::string> EnterWorkingFolder(const std::string& folder) {
    const std::string shown = "mapedit: " + PrintableText(folder) + ": ";
    // The folder is UTF-8 on Windows too (SDL's WinMain gives the command line so).
    TStat info{};
    if (Stat(PathOf(folder), info) != 0) {
        return shown + std::strerror(errno) + "\n";
    }
    if (!S_ISDIR(info.st_mode)) {
        return shown + "not a folder\n";
    }
#ifdef _WIN32
    if (::_wchdir(PathOf(folder).c_str()) != 0) {
#else
    if (::chdir(folder.c_str()) != 0) {
#endif
        return shown + std::strerror(errno) + "\n";
    }
    return std::nullopt;
}

std::optional<int> ApplyCommandLine(int argc, const char* const* argv, bool* folderGiven) {
    const TCommandLine line = ParseCommandLine(argc, argv, MAPEDIT_VERSION);
    switch (line.Action) {
    case TCommandLineAction::Help:
    case TCommandLineAction::Version:
        std::fputs(line.Text.c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case TCommandLineAction::UsageError:
        std::fputs(line.Text.c_str(), stderr);
        return 2;
    case TCommandLineAction::Run:
        break;
    }
    if (!line.Folder) {
        return std::nullopt;
    }
    if (const std::optional<std::string> error = EnterWorkingFolder(*line.Folder)) {
        std::fputs(error->c_str(), stderr);
        return 1;
    }
    if (folderGiven) {
        *folderGiven = true;
    }
    return std::nullopt;
}

} // namespace mapedit
