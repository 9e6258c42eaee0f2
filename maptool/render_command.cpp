// maptool render OUT.png [--grid] [--scale N]: the whole map as a picture.
#include "exchange/file_io.h"
#include "exchange/map_render.h"
#include "map/file_layer.h"
#include "maptool/command.h"
#include "maptool/pair_io.h"

#include <memory>

namespace mapedit::maptool {

namespace {

// Draws the pair into a PNG held in memory and writes the file last, so a map that cannot be read
// or drawn leaves an existing picture alone. The name and the scale are checked during parsing,
// before the command runs.
struct TRenderArgs {
    std::filesystem::path Out;
    bool Grid = false;
    int Scale = 1;
};

} // namespace

TCommand AddRenderCommand(CLI::App& app, const TToolOptions& options) {
    auto args = std::make_shared<TRenderArgs>();
    CLI::App* sub = app.add_subcommand("render", "draw the whole map as a PNG picture");
    AddPathOption(*sub, "OUT.png", args->Out, "the picture to write (replaced if it exists)")
        ->required()
        ->check(CLI::Validator(
            [](const std::string& name) {
                // The comparison is case-sensitive: "map.png" passes, "map.PNG" does not. A bare
                // ".png" is refused too, since a leading dot starts a name, not an extension.
                return PathOf(name).extension() == ".png"
                           ? std::string()
                           : "the picture's name must end in .png: " + name;
            },
            "", "PNG"));
    sub->add_flag("--grid", args->Grid, "draw the cell grid");
    // The check sees only a value that was given; without the option Scale stays 1.
    sub->add_option("--scale", args->Scale, "screen pixels per map pixel, 1..4 (default 1)")
        ->check(CLI::Range(MinRenderScale, MaxRenderScale))
        ->option_text("N");
    return {sub, [args, &options] {
                const TResult<TMapData> pair = ReadPair(options.Dir);
                if (!pair) {
                    return Fail(pair.Error());
                }
                const std::optional<std::string> png = RenderMapPng(*pair, args->Grid, args->Scale);
                if (!png) {
                    return Fail("out of memory drawing the map");
                }
                // Passing true replaces an existing picture without asking, as the help text for
                // OUT.png says.
                const TExchangeResult written = WriteWholeFile(args->Out, *png, true);
                return written ? 0 : Fail("cannot write " + written.Error());
            }};
}

} // namespace mapedit::maptool
