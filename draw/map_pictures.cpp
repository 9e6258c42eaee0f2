/*
 * Links object codes to the embedded pictures and draws pictures into 32 x 32 cell tiles.
 */
#include "draw/map_pictures.h"

#include "draw/map_view.h"

#include "draw/picture_loader.h"
#include "map/object_catalogue.h"

#include <algorithm>

namespace mapedit {

const TPicture* MapPictureOf(std::uint32_t code) {
    const TObjectKind* kind = FindObjectKind(code);
    return kind ? &EmbeddedPictures().DXImage.Find(kind->MapPicture) : nullptr;
}

void DrawPictureInTile(const TPicture& picture, TCellTile& tile) {
    picture.Draw(TPixelView{tile.Pixels.data(), 32, 32, 32}, 0, 0);
    // Runs become flat indexes: row 2, left 5, length 10 marks entries 69 to 78. Nothing is reset,
    // so Drawn accumulates over several pictures.
    picture.ForEachDrawnRun(32, 32, 0, 0, [&](int row, int left, const std::uint16_t*, int length) {
        std::fill_n(tile.Drawn.begin() + static_cast<std::ptrdiff_t>(row) * 32 + left, length,
                    true);
    });
}

// The backdrop's pixels are counted on the first call only; the static keeps the result.
std::uint16_t BackdropColour() {
    // The same colour the editor's map view gives its empty cells.
    static const std::uint16_t colour =
        BackdropColour(EmbeddedPictures().DXImageCursor.Find("Фон"));
    return colour;
}

const TPicture& RulerPicture() {
    return EmbeddedPictures().DXImageCursor.Find("Фон_линейка");
}

} // namespace mapedit
