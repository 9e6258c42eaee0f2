#pragma once
#include <CLI/CLI.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace mapedit::maptool {

// What every command shares: the folder that holds the pair.
struct TToolOptions {
    std::filesystem::path Dir = ".";
};

// A subcommand of the program and the work it does once the arguments have been parsed; the
// work returns the exit status.
struct TCommand {
    CLI::App* Sub = nullptr;
    std::function<int()> Run;
};

// Adds an option or positional argument that names a file or folder. The text is made a path by
// the file layer (PathOf): on Windows it is UTF-8, taken from the wide command line, and a path
// made from it directly would read it in the C locale and name another file.
CLI::Option* AddPathOption(CLI::App& app, const std::string& name, std::filesystem::path& path,
                           const std::string& description);

// Prints "maptool: message" as one line on standard error; returns exit status 1.
int Fail(const std::string& message);

// The folder of the pair as messages name it.
std::string FolderName(const std::filesystem::path& dir);

// The history's folder; when there is none, nullopt with the failure told and `status` set.
std::optional<std::filesystem::path> HistoryFolderOrFail(int& status);

// A kept map's time in the local time zone, to the second: "2026-12-16 09:14:02".
std::string LocalTime(std::int64_t timeMs);

// Each command file adds its subcommand.
TCommand AddRenderCommand(CLI::App& app, const TToolOptions& options);
TCommand AddExportCommand(CLI::App& app, const TToolOptions& options);
TCommand AddImportCommand(CLI::App& app, const TToolOptions& options);
TCommand AddInfoCommand(CLI::App& app, const TToolOptions& options);
TCommand AddHistoryCommand(CLI::App& app, const TToolOptions& options);
TCommand AddRestoreCommand(CLI::App& app, const TToolOptions& options);

} // namespace mapedit::maptool
