// maptool restore N [--dir DIR]: snapshot N of the history written as the pair.
#include "map/history.h"
#include "maptool/command.h"
#include "maptool/pair_io.h"

#include <memory>

namespace mapedit::maptool {

namespace {

struct TRestoreArgs {
    int Number = 0;
};

} // namespace

TCommand AddRestoreCommand(CLI::App& app, const TToolOptions& options) {
    auto args = std::make_shared<TRestoreArgs>();
    CLI::App* sub =
        app.add_subcommand("restore", "write kept map N as the pair (the old pair is kept)");
    sub->add_option("N", args->Number, "the snapshot's number in maptool history (1 = newest)")
        ->required()
        ->check(CLI::Validator(
            [](const std::string& text) {
                return !text.empty() && text.size() < 10 &&
                               text.find_first_not_of("0123456789") == std::string::npos &&
                               std::stoi(text) >= 1
                           ? std::string()
                           : "N is a number from maptool history, 1 or more: " + text;
            },
            "", "N"));
    return {sub, [args, &options] {
                int status = 0;
                const std::optional<std::filesystem::path> folder = HistoryFolderOrFail(status);
                if (!folder) {
                    return status;
                }
                const TSnapshotContents snapshot = THistory(*folder).Read(args->Number);
                if (!snapshot.Info) {
                    return Fail(snapshot.Message);
                }
                if (!snapshot.Map.Map) {
                    return Fail("snapshot " + std::to_string(args->Number) +
                                " holds no map the editor can load: " + snapshot.Map.Message);
                }
                const TMapFileResult written = WritePair(options.Dir, *snapshot.Map.Map);
                return written.Ok ? 0 : Fail(written.Message);
            }};
}

} // namespace mapedit::maptool
