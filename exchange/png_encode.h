#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mapedit {

// Fills row y of an image: width x channels bytes.
using TPngRowFill = std::function<void(int y, std::uint8_t* row)>;

// Encodes an 8-bit RGB (channels 3) or RGBA (channels 4) image as PNG in memory, a row at a
// time, so a large picture never exists whole in memory. Level is zlib's 1 (fast) .. 9 (small).
// Empty only when memory runs out.
std::optional<std::string> EncodePng(int width, int height, int channels,
                                     const TPngRowFill& fillRow, int level);

// The same for an image of at most 256 colours: each row holds one palette index per pixel, and
// palette holds red, green, blue for each index.
std::optional<std::string> EncodePalettePng(int width, int height,
                                            const std::vector<std::uint8_t>& palette,
                                            const TPngRowFill& fillRow, int level);

} // namespace mapedit
