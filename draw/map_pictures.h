#pragma once
#include "draw/picture_list.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace mapedit {

// A pixel as the display shows an RGB565 value: each field widened to 8 bits by repeating its
// top bits, so that 0 stays 0 and the brightest value becomes 255 (as SDL does for the
// editor's 16-bit texture).
struct TRgb8 {
    std::uint8_t R;
    std::uint8_t G;
    std::uint8_t B;
    bool operator==(const TRgb8&) const = default;
};
constexpr TRgb8 ExpandRgb565(std::uint16_t pixel) {
    const int r = (pixel >> 11) & 0x1F;
    const int g = (pixel >> 5) & 0x3F;
    const int b = pixel & 0x1F;
    return {static_cast<std::uint8_t>((r << 3) | (r >> 2)),
            static_cast<std::uint8_t>((g << 2) | (g >> 4)),
            static_cast<std::uint8_t>((b << 3) | (b >> 2))};
}

// One map cell as the editor draws it: 32 x 32 RGB565 pixels and, for each, whether anything
// was drawn there.
inline constexpr std::size_t CellTilePixels = std::size_t{32} * 32;
struct TCellTile {
    std::array<std::uint16_t, CellTilePixels> Pixels{};
    std::array<bool, CellTilePixels> Drawn{};
};

// The picture a loaded map shows for a code (the catalogue's map picture), or nullptr for a
// code without one: 0, 47..66 and every unknown code.
const TPicture* MapPictureOf(std::uint32_t code);

// Draws a picture into a tile the way the editor draws a sprite: pixels of its transparent
// colour, compared after conversion to RGB565, are left out; the rest is clipped to the cell.
void DrawPictureInTile(const TPicture& picture, TCellTile& tile);

// The colour the map view shows behind its objects: the main colour of the backdrop picture
// "Фон" (its drift and weave are left out, so a picture of the map does not depend on the
// moment it was taken).
std::uint16_t BackdropColour();

// The ruler picture that draws the cell grid of the map view.
const TPicture& RulerPicture();

} // namespace mapedit
