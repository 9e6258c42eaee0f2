// maptool restore ID [--from-other-folder]: the kept map of that id written as the pair.
#include "map/file_layer.h"
#include "map/history.h"
#include "map/printable_text.h"
#include "maptool/command.h"
#include "maptool/pair_io.h"

#include <iostream>
#include <memory>

namespace mapedit::maptool {

namespace {

// Takes a map out of the history by id and writes it as the current pair. The checks run from the
// outside in: the snapshot must be readable, belong to this folder unless the flag waives that,
// and hold a loadable map. Only then does WritePair touch the folder.
struct TRestoreArgs {
    std::string Id;
    bool FromOtherFolder = false;
};

// Accepts 1 to 18 digits that are not all zero: "42" and "0042" name the same map, "0" and "-1"
// are refused. The largest value, 999,999,999,999,999,999, fits in 64 bits.
bool IsId(const std::string& text) {
    return !text.empty() && text.size() <= 18 &&
           text.find_first_not_of("0123456789") == std::string::npos &&
           text.find_first_not_of('0') != std::string::npos;
}

} // namespace

TCommand AddRestoreCommand(CLI::App& app, const TToolOptions& options) {
    auto args = std::make_shared<TRestoreArgs>();
    CLI::App* sub =
        app.add_subcommand("restore", "write kept map ID as the pair (the old pair is kept)");
    sub->add_option("ID", args->Id, "the map's id in maptool history")
        ->type_name("")
        ->required()
        ->check(CLI::Validator(
            [](const std::string& text) {
                return IsId(text) ? std::string() : "not an id from maptool history: " + text;
            },
            "", "ID"));
    sub->add_flag("--from-other-folder", args->FromOtherFolder,
                  "restore a map kept for another folder");
    return {sub, [args, &options] {
                int status = 0;
                const std::optional<std::filesystem::path> folder = HistoryFolderOrFail(status);
                if (!folder) {
                    return status;
                }
                // IsId has already passed this text, so the conversion can neither throw nor
                // overflow.
                const std::uint64_t id = std::stoull(args->Id);
                const TSnapshotContents snapshot = THistory(*folder).Read(id);
                if (!snapshot.Ok()) {
                    return Fail(snapshot.Error());
                }
                const TSnapshotInfo& info = snapshot->Info;
                const std::string here = PathText(AbsoluteWorkingFolder(options.Dir));
                // The folders are compared as exact text. A snapshot with no recorded folder
                // therefore differs from this one as well and needs the flag.
                if (info.Folder != here && !args->FromOtherFolder) {
                    return Fail("map " + args->Id + " was kept for " + PrintableText(info.Folder) +
                                ", not for " + PrintableText(here) +
                                " (--from-other-folder restores it here)");
                }
                // A snapshot can be read back whole and still hold no map, for example when one
                // file of the pair was absent as it was kept.
                if (!snapshot->Map) {
                    return Fail("map " + args->Id + " holds no map the editor can load: " +
                                (info.Missing.empty() ? snapshot->Map.Error()
                                                      : info.Missing + " was missing"));
                }
                // The kept map is already in memory, so changes WritePair makes to the history
                // cannot affect it. The replaced pair goes into the history, which lets a restore
                // be undone by another.
                const TResult<void> written = WritePair(options.Dir, *snapshot->Map);
                if (!written) {
                    return Fail(written.Error());
                }
                std::cout << "restored map " << args->Id << " (" << info.Reason << " "
                          << LocalTime(info.TimeMs) << ", " << info.Width << "x" << info.Height
                          << ", " << info.Objects << " objects, from " << PrintableText(info.Folder)
                          << ") as Map0.inf and Map0.nlr in " << PrintableText(here) << "\n";
                std::cout.flush();
                // Status 1 here concerns only the message: the pair has already been replaced.
                return std::cout ? 0 : Fail("cannot write to standard output");
            }};
}

} // namespace mapedit::maptool
