// maptool import IN.tmx|IN.tmj|IN.json: the pair from a Tiled map.
#include "exchange/tiled_reader.h"
#include "map/file_layer.h"
#include "maptool/command.h"
#include "maptool/pair_io.h"

#include <memory>

namespace mapedit::maptool {

namespace {

// Reads the Tiled map completely before WritePair is called, so input that cannot be read leaves
// both the pair and the history as they were. Names without a Tiled format are refused earlier,
// while the arguments are parsed.
struct TImportArgs {
    std::filesystem::path In;
};

} // namespace

TCommand AddImportCommand(CLI::App& app, const TToolOptions& options) {
    auto args = std::make_shared<TImportArgs>();
    CLI::App* sub = app.add_subcommand("import", "replace the pair with a Tiled map's content");
    AddPathOption(*sub, "IN", args->In, "the Tiled map to read: .tmx, .tmj or .json")
        ->required()
        ->check(CLI::Validator(
            [](const std::string& name) {
                return TiledFormatOf(PathOf(name))
                           ? std::string()
                           : "a Tiled map's name ends in .tmx, .tmj or .json: " + name;
            },
            "", "TILED"));
    return {sub, [args, &options] {
                const TResult<TMapData> imported = ReadTiledMap(args->In);
                if (!imported) {
                    return Fail(imported.Error());
                }
                // No --force is asked for here: WritePair first tries to keep the replaced pair in
                // the history, and goes ahead with a message if that fails.
                const TResult<void> written = WritePair(options.Dir, *imported);
                return written ? 0 : Fail(written.Error());
            }};
}

} // namespace mapedit::maptool
