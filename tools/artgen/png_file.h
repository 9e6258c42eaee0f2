#pragma once

#include "canvas.h"

#include <string>
#include <vector>

// Writes 8-bit RGB pixels (row by row) as a PNG with no time or text chunks, so the same
// pixels always give the same bytes. Returns an error message, empty on success.
std::string WritePng(const std::string& path, int width, int height,
                     const std::vector<Rgb>& pixels);

// Writes a canvas as 8-bit RGBA: painted pixels opaque, the rest fully transparent (and
// black, so the bytes depend on the picture only). Returns an error message, empty on success.
std::string WritePngWithAlpha(const std::string& path, const Canvas& canvas);
