// maptool info [--json]: what the map holds.
#include "exchange/map_report.h"
#include "maptool/command.h"
#include "maptool/pair_io.h"

#include <iostream>
#include <memory>

namespace mapedit::maptool {

namespace {

// Loads the pair, builds one report from it and prints that as text or JSON, so both forms draw on
// the same data. Nothing is written to the folder.
struct TInfoArgs {
    bool Json = false;
};

} // namespace

TCommand AddInfoCommand(CLI::App& app, const TToolOptions& options) {
    auto args = std::make_shared<TInfoArgs>();
    CLI::App* sub =
        app.add_subcommand("info", "list the map's size, objects, unknown codes and notes");
    sub->add_flag("--json", args->Json, "print the same as JSON");
    return {sub, [args, &options] {
                const TResult<TMapData> pair = ReadPair(options.Dir);
                if (!pair) {
                    return Fail(pair.Error());
                }
                const TMapReport report = ReportMap(*pair);
                std::cout << (args->Json ? FormatReportJson(report) : FormatReportText(report));
                // Output may still sit in the stream's buffer. Flushing before the test lets a
                // late write error, such as a full disk, turn into exit status 1.
                std::cout.flush();
                return std::cout ? 0 : Fail("cannot write to standard output");
            }};
}

} // namespace mapedit::maptool
