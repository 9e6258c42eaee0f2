/*
 * Supplies what a map drawing needs from the embedded pictures: the picture for a cell code, the
 * ruler and the backdrop colour, plus the copying of a picture into a 32 x 32 tile.
 */
#include "exchange/map_pictures.h"

#include "app/map_view.h"

#include "map/object_catalogue.h"
#include "sprites/picture_loader.h"

namespace mapedit {

const TPicture* MapPictureOf(std::uint32_t code) {
    const TObjectKind* kind = FindObjectKind(code);
    return kind ? &EmbeddedPictures().DXImage.Find(kind->MapPicture) : nullptr;
}

// Sizes over 32 are cropped at the right and bottom. Skipped key pixels and uncovered parts keep
// what the tile already held, so pictures can be layered.
void DrawPictureInTile(const TPicture& picture, TCellTile& tile) {
    const std::uint16_t key = ToRgb565(picture.TransparentColor());
    const int width = std::min(picture.Width(), 32);
    const int height = std::min(picture.Height(), 32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint16_t pixel = picture.Pixel(x, y);
            if (picture.Transparent() && pixel == key) {
                continue;
            }
            tile.Pixels[static_cast<std::size_t>(y) * 32 + x] = pixel;
            tile.Drawn[static_cast<std::size_t>(y) * 32 + x] = true;
        }
    }
}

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
