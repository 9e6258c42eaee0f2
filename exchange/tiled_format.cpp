/*
 * Picks a Tiled format by file extension and derives the tileset picture's name from the map's.
 */
#include "exchange/tiled_format.h"

#include "map/file_layer.h"

namespace mapedit {

std::optional<TTiledFormat> TiledFormatOf(const std::filesystem::path& file) {
    // The comparison is case-sensitive: ".TMX" gives no format.
    const std::string extension = PathText(file.extension());
    if (extension == ".tmx") {
        return TTiledFormat::Tmx;
    }
    if (extension == ".tmj" || extension == ".json") {
        return TTiledFormat::Json;
    }
    return std::nullopt;
}

std::filesystem::path TilesImagePath(const std::filesystem::path& mapFile) {
    std::filesystem::path image = mapFile;
    // Only the last extension is replaced: "a.b.tmx" becomes "a.b.tiles.png".
    image.replace_extension(".tiles.png");
    return image;
}

} // namespace mapedit
