#pragma once
#include "draw/embedded_assets.h"
#include "draw/picture_list.h"

#include <stdexcept>
#include <string>

namespace mapedit {

// Raised when the pictures cannot be set up: a picture missing from the embedded set, a file
// that does not decode, or a manifest line that makes no sense. The message names the culprit.
class TPictureLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Builds the three lists from a manifest and its PNG files.
TPictureSet LoadPictureSet(std::span<const TEmbeddedFile> files);

// The editor's pictures, decoded once on first use and never changed afterwards.
const TPictureSet& EmbeddedPictures();

// Decodes a PNG file into RGB565 pixels; throws TPictureLoadError naming `what` on failure.
std::vector<std::uint16_t> DecodePng(const unsigned char* data, std::size_t size, int& width,
                                     int& height, const std::string& what);

} // namespace mapedit
