// maptool history [--all] [--json]: the maps the history keeps for the folder (or for every
// folder), newest first, each with the id restore takes.
#include "map/file_layer.h"
#include "map/history.h"
#include "map/printable_text.h"
#include "maptool/command.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <memory>

namespace mapedit::maptool {

namespace {

struct THistoryArgs {
    bool All = false;
    bool Json = false;
};

// What the size and objects columns say of a map that is not a loadable pair.
std::string PairNote(const TSnapshotInfo& info) {
    if (!info.Damaged.empty()) {
        return "damaged";
    }
    if (!info.Missing.empty()) {
        return info.Missing + " missing";
    }
    return "not a valid map";
}

std::string ListText(const std::vector<TSnapshotInfo>& snapshots) {
    int idWidth = 2;
    for (const TSnapshotInfo& info : snapshots) {
        idWidth = std::max(idWidth, static_cast<int>(std::to_string(info.Id).size()));
    }
    char line[160];
    std::snprintf(line, sizeof line, "%*s  %-19s  %-11s  %-7s  %7s  folder\n", idWidth, "id",
                  "time", "reason", "size", "objects");
    std::string text = line;
    for (const TSnapshotInfo& info : snapshots) {
        const std::string time = info.Time.empty() ? "?" : LocalTime(info.TimeMs);
        const std::string reason = info.Reason.empty() ? "?" : info.Reason;
        if (info.Damaged.empty() && info.Unloadable.empty()) {
            const std::string size = std::to_string(info.Width) + "x" + std::to_string(info.Height);
            std::snprintf(line, sizeof line, "%*llu  %-19s  %-11s  %-7s  %7d  ", idWidth,
                          static_cast<unsigned long long>(info.Id), time.c_str(), reason.c_str(),
                          size.c_str(), info.Objects);
        } else {
            std::snprintf(line, sizeof line, "%*llu  %-19s  %-11s  %-16s  ", idWidth,
                          static_cast<unsigned long long>(info.Id), time.c_str(), reason.c_str(),
                          PairNote(info).c_str());
        }
        text += line;
        text += info.Folder.empty() ? "?" : PrintableText(info.Folder);
        if (!info.Damaged.empty()) {
            text += " (" + info.Damaged + ")";
        }
        text += "\n";
    }
    return text;
}

std::string ListJson(const std::vector<TSnapshotInfo>& snapshots) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    const auto orNull = [](const std::string& text) {
        return text.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(text);
    };
    for (const TSnapshotInfo& info : snapshots) {
        // A folder name that is not UTF-8 cannot be a JSON string as it is: it comes escaped as
        // the text listing shows it, and says so.
        const bool escaped = !IsUtf8(info.Folder);
        list.push_back({{"id", info.Id},
                        {"time", orNull(info.Time)},
                        {"time_ms", info.TimeMs},
                        {"reason", orNull(info.Reason)},
                        {"width", info.Width},
                        {"height", info.Height},
                        {"objects", info.Objects},
                        {"folder", orNull(escaped ? PrintableText(info.Folder) : info.Folder)},
                        {"folder_escaped", escaped},
                        {"missing", orNull(info.Missing)},
                        {"unloadable", orNull(info.Unloadable)},
                        {"damaged", orNull(info.Damaged)},
                        {"file", info.File}});
    }
    return list.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

} // namespace

std::string LocalTime(std::int64_t timeMs) {
    const std::time_t seconds = static_cast<std::time_t>(timeMs / 1000);
    std::tm local{};
#ifdef _WIN32
    if (::localtime_s(&local, &seconds) != 0) {
#else
    if (!::localtime_r(&seconds, &local)) {
#endif
        return "?";
    }
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::optional<std::filesystem::path> HistoryFolderOrFail(int& status) {
    TResult<std::filesystem::path> folder = DefaultHistoryFolder();
    if (!folder) {
        status = Fail("no history: " + folder.Error());
    }
    return std::move(folder).TakeValue();
}

TCommand AddHistoryCommand(CLI::App& app, const TToolOptions& options) {
    auto args = std::make_shared<THistoryArgs>();
    CLI::App* sub =
        app.add_subcommand("history", "list the maps kept for the folder, newest first");
    sub->add_flag("--all", args->All, "list the maps of every folder");
    sub->add_flag("--json", args->Json, "print the same as JSON");
    return {sub, [args, &options] {
                int status = 0;
                const std::optional<std::filesystem::path> folder = HistoryFolderOrFail(status);
                if (!folder) {
                    return status;
                }
                const TSnapshotList list = THistory(*folder).List();
                if (!list.Ok()) {
                    return Fail(list.Error());
                }
                // A damaged snapshot whose folder cannot be read may be this folder's: it is
                // shown with every folder's maps.
                const std::string here = PathText(AbsoluteWorkingFolder(options.Dir));
                std::vector<TSnapshotInfo> shown;
                for (const TSnapshotInfo& info : list.Value()) {
                    if (args->All || info.Folder == here || info.Folder.empty()) {
                        shown.push_back(info);
                    }
                }
                if (args->Json) {
                    std::cout << ListJson(shown);
                } else if (list.Value().empty()) {
                    std::cout << "no maps kept yet in " << PrintableText(PathText(*folder)) << "\n";
                } else if (shown.empty()) {
                    std::cout << "no maps kept for " << PrintableText(here) << " ("
                              << list.Value().size()
                              << " of other folders: maptool history --all)\n";
                } else {
                    std::cout << ListText(shown);
                }
                std::cout.flush();
                return std::cout ? 0 : Fail("cannot write to standard output");
            }};
}

} // namespace mapedit::maptool
