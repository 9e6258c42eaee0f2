/*
 * Draws the tiles of the exchange tileset and packs them into one RGBA PNG. TilesetTile gives a
 * code's map picture or, where there is none, a placeholder with its number. EncodeTilesetPng
 * draws every tile once up front, and its row callback then only looks pixels up, turning each
 * tile's Drawn flags into alpha.
 */
#include "exchange/tileset_image.h"

#include "draw/overlay_font.h"
#include "exchange/png_encode.h"
#include "exchange/tiled_format.h"

#include <string>
#include <vector>

namespace mapedit {

namespace {

constexpr std::uint16_t PlaceholderGround = ToRgb565(72, 72, 80);
constexpr std::uint16_t PlaceholderEdge = ToRgb565(136, 136, 150);
constexpr std::uint16_t PlaceholderInk = ToRgb565(255, 255, 255);
constexpr int DigitScale = 2;

// Drops pixels outside the tile, so digits too wide for it are cut off and do not write past the
// arrays.
void PutPixel(TCellTile& tile, int x, int y, std::uint16_t pixel) {
    if (x >= 0 && x < 32 && y >= 0 && y < 32) {
        tile.Pixels[static_cast<std::size_t>(y) * 32 + x] = pixel;
        tile.Drawn[static_cast<std::size_t>(y) * 32 + x] = true;
    }
}

// A framed grey tile with the code's digits in the status overlay's face, doubled.
TCellTile PlaceholderTile(int code) {
    TCellTile tile;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool edge = x == 0 || y == 0 || x == 31 || y == 31;
            PutPixel(tile, x, y, edge ? PlaceholderEdge : PlaceholderGround);
        }
    }
    const std::string digits = std::to_string(code);
    const int gap = DigitScale;
    // The gap follows each digit but the last. Glyphs are 7 rows high, so doubled they take 14 and
    // begin at row (32 - 14) / 2 = 9.
    const int width =
        static_cast<int>(digits.size()) * (OverlayGlyphWidth * DigitScale + gap) - gap;
    const int left = (32 - width) / 2;
    const int top = (32 - 7 * DigitScale) / 2;
    ForEachOverlayTextPixel(digits, {false, DigitScale}, [&](int x, int y) {
        PutPixel(tile, left + x, top + y, PlaceholderInk);
    });
    return tile;
}

} // namespace

TCellTile TilesetTile(int code) {
    if (const TPicture* picture = MapPictureOf(static_cast<std::uint32_t>(code))) {
        TCellTile tile;
        DrawPictureInTile(*picture, tile);
        return tile;
    }
    return PlaceholderTile(code);
}

std::optional<std::string> EncodeTilesetPng() {
    std::vector<TCellTile> tiles;
    tiles.reserve(TilesetTileCount);
    for (int code = 1; code <= TilesetTileCount; ++code) {
        tiles.push_back(TilesetTile(code));
    }
    constexpr int Width = TilesetColumns * TiledTileSize;
    constexpr int Height = TilesetRows * TiledTileSize;
    return EncodePng(
        Width, Height, 4,
        [&](int y, std::uint8_t* out) {
            for (int x = 0; x < Width; ++x) {
                // Pixel x = 40, y = 35 lies in tile 1 * 22 + 1 = 23, which is code 24, at offset 3
                // * 32 + 8 = 104.
                const int index = (y / 32) * TilesetColumns + x / 32;
                const std::size_t pixel = static_cast<std::size_t>(y % 32) * 32 + x % 32;
                // The index test comes first, so a grid with more places than tiles would give
                // transparent pixels and not read past the vector.
                const bool drawn = index < TilesetTileCount && tiles[index].Drawn[pixel];
                const TRgb8 rgb = drawn ? ExpandRgb565(tiles[index].Pixels[pixel]) : TRgb8{0, 0, 0};
                *out++ = rgb.R;
                *out++ = rgb.G;
                *out++ = rgb.B;
                *out++ = drawn ? 255 : 0;
            }
        },
        6);
}

} // namespace mapedit
