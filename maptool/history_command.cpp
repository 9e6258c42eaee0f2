// maptool history [--json]: the maps the history keeps, newest first.
#include "map/history.h"
#include "maptool/command.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <ctime>
#include <iostream>
#include <memory>

namespace mapedit::maptool {

namespace {

struct THistoryArgs {
    bool Json = false;
};

// A snapshot's time in the local time zone, to the second: "2026-12-16 09:14:02".
std::string LocalTime(std::int64_t timeMs) {
    const std::time_t seconds = static_cast<std::time_t>(timeMs / 1000);
    std::tm local{};
    if (!::localtime_r(&seconds, &local)) {
        return "?";
    }
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::string ListText(const std::vector<TSnapshotInfo>& snapshots) {
    std::string text = "  #  time                 reason       size     objects  folder\n";
    for (const TSnapshotInfo& info : snapshots) {
        char line[96];
        const std::string size = std::to_string(info.Width) + "x" + std::to_string(info.Height);
        std::snprintf(line, sizeof line, "%3d  %-19s  %-11s  %-7s  %7d  ", info.Number,
                      LocalTime(info.TimeMs).c_str(), info.Reason.c_str(), size.c_str(),
                      info.Objects);
        text += line + info.Folder + "\n";
    }
    return text;
}

std::string ListJson(const std::vector<TSnapshotInfo>& snapshots) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const TSnapshotInfo& info : snapshots) {
        list.push_back({{"number", info.Number},
                        {"time", info.Time},
                        {"time_ms", info.TimeMs},
                        {"reason", info.Reason},
                        {"width", info.Width},
                        {"height", info.Height},
                        {"objects", info.Objects},
                        {"folder", info.Folder},
                        {"file", info.File}});
    }
    return list.dump(2) + "\n";
}

} // namespace

std::optional<std::filesystem::path> HistoryFolderOrFail(int& status) {
    std::string message;
    std::optional<std::filesystem::path> folder = DefaultHistoryFolder(message);
    if (!folder) {
        status = Fail("no history: " + message);
    }
    return folder;
}

TCommand AddHistoryCommand(CLI::App& app, const TToolOptions&) {
    auto args = std::make_shared<THistoryArgs>();
    CLI::App* sub = app.add_subcommand("history", "list the maps the history keeps, newest first");
    sub->add_flag("--json", args->Json, "print the same as JSON");
    return {sub, [args] {
                int status = 0;
                const std::optional<std::filesystem::path> folder = HistoryFolderOrFail(status);
                if (!folder) {
                    return status;
                }
                const TSnapshotList list = THistory(*folder).List();
                if (!list.Ok) {
                    return Fail(list.Message);
                }
                if (args->Json) {
                    std::cout << ListJson(list.Snapshots);
                } else if (list.Snapshots.empty()) {
                    std::cout << "no maps kept yet in " << folder->string() << "\n";
                } else {
                    std::cout << ListText(list.Snapshots);
                }
                std::cout.flush();
                return std::cout ? 0 : Fail("cannot write to standard output");
            }};
}

} // namespace mapedit::maptool
