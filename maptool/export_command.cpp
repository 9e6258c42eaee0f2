// maptool export OUT.tmx|OUT.tmj [--force]: the map as a Tiled map, its tileset picture beside.
#include "exchange/file_io.h"
#include "exchange/tiled_writer.h"
#include "exchange/tileset_image.h"
#include "map/file_layer.h"
#include "maptool/command.h"
#include "maptool/pair_io.h"

#include <memory>

namespace mapedit::maptool {

namespace {

// Turns the pair into a Tiled map plus the tileset picture it refers to. Export does the encoding
// in memory first, so a pair that cannot be read or encoded leaves the disk untouched. The picture
// is then written before the map, so a failure in between never leaves a new map without its
// picture.
struct TExportArgs {
    std::filesystem::path Out;
    bool Force = false;
};

// Looks at the name itself without following a link, so a symlink whose target is gone still
// counts as existing. A failed lookup counts as absent instead of throwing.
bool Exists(const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(file, error));
}

int Export(const TExportArgs& args, const TToolOptions& options) {
    const TResult<TMapData> pair = ReadPair(options.Dir);
    if (!pair) {
        return Fail(pair.Error());
    }
    const std::filesystem::path image = TilesImagePath(args.Out);
    // The format is dereferenced unchecked because the option's validator has already refused
    // names that have none.
    const TResult<std::string> map =
        EncodeTiledMap(*pair, *TiledFormatOf(args.Out), PathText(image.filename()));
    if (!map) {
        return Fail("cannot export: " + map.Error());
    }
    // Checked before the picture is written, so a refusal here leaves nothing behind.
    if (!args.Force && Exists(args.Out)) {
        return Fail(PathText(args.Out) + " already exists; --force replaces it");
    }
    const std::optional<std::string> tiles = EncodeTilesetPng();
    if (!tiles) {
        return Fail("out of memory drawing the tileset");
    }
    // The tileset picture is the same for every export: one left by an earlier export stays,
    // anything else there is only replaced when asked to.
    const std::optional<std::string> existing =
        Exists(image) ? ReadRegularFile(image, 1u << 20).TakeValue() : std::nullopt;
    // No content means either no file or one that could not be read. The second Exists tells them
    // apart: an absent picture is simply written, an unreadable one needs --force.
    if (!existing || *existing != *tiles) {
        if (!args.Force && Exists(image)) {
            return Fail(PathText(image) + " already exists and differs; --force replaces it");
        }
        const TExchangeResult written = WriteWholeFile(image, *tiles, true);
        if (!written) {
            return Fail("cannot write " + written.Error());
        }
    }
    const TExchangeResult written = WriteWholeFile(args.Out, *map, args.Force);
    if (!written) {
        return Fail("cannot write " + written.Error() +
                    (Exists(args.Out) && !args.Force ? "; --force replaces it" : ""));
    }
    return 0;
}

} // namespace

TCommand AddExportCommand(CLI::App& app, const TToolOptions& options) {
    auto args = std::make_shared<TExportArgs>();
    CLI::App* sub =
        app.add_subcommand("export", "write the map as a Tiled map (.tmx, or .tmj for JSON)");
    AddPathOption(*sub, "OUT", args->Out, "the Tiled map to write: NAME.tmx or NAME.tmj")
        ->required()
        ->check(CLI::Validator(
            [](const std::string& name) {
                return TiledFormatOf(PathOf(name))
                           ? std::string()
                           : "a Tiled map's name ends in .tmx or .tmj: " + name;
            },
            "", "TILED"));
    sub->add_flag("--force", args->Force, "replace OUT and its tileset picture if they exist");
    // Parsing fills args and options after this function returns: the shared pointer keeps args
    // alive, and options must outlive the command.
    return {sub, [args, &options] { return Export(*args, options); }};
}

} // namespace mapedit::maptool
