#include "exchange/tiled_reader.h"

#include "exchange/file_io.h"
#include "exchange/tiled_import.h"
#include "map/file_layer.h"

#include <new>

// The Tiled import: a reader per format (tiled_tmx_reader.cpp, tiled_json_reader.cpp) gives the
// neutral map, checked in one place (tiled_import.cpp); the layer data is decoded in
// tiled_layer_data.cpp.

namespace mapedit {

namespace {

using namespace tiled;

// A full 128 x 80 map is about 60 KB as JSON and 40 KB as TMX: the bound leaves room for all
// that Tiled may add (properties, other tilesets) and keeps a hostile file from costing much.
constexpr std::size_t MaxMapFileBytes = 16u << 20;

} // namespace

TResult<TMapData> DecodeTiledMap(std::string_view text, TTiledFormat format,
                                 const std::filesystem::path& mapFolder) {
    try {
        const TTiledMap map =
            format == TTiledFormat::Tmx ? ReadTmx(text, mapFolder) : ReadJson(text, mapFolder);
        return MapDataOf(map);
    } catch (const TImportError& error) {
        return Failure(error.what());
    } catch (const std::bad_alloc&) {
        return Failure("out of memory");
    }
}

TResult<TMapData> ReadTiledMap(const std::filesystem::path& file) {
    const std::string shown = Escaped(PathText(file), 4096);
    const std::optional<TTiledFormat> format = TiledFormatOf(file);
    if (!format) {
        return Failure(shown + ": not a Tiled map (.tmx, .tmj or .json)");
    }
    const TResult<std::string> text = ReadRegularFile(file, MaxMapFileBytes);
    if (!text) {
        return Failure(shown + ": " + text.Error());
    }
    TResult<TMapData> imported = DecodeTiledMap(*text, *format, file.parent_path());
    if (!imported) {
        return Failure(shown + ": " + imported.Error());
    }
    return imported;
}

} // namespace mapedit
