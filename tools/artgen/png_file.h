#pragma once

#include "canvas.h"

#include <string>
#include <vector>

// Writes 8-bit RGB pixels (row by row) as a PNG with no time or text chunks, so the same
// pixels always give the same bytes. Returns an error message, empty on success.
std::string WritePng(const std::string& path, int width, int height,
                     const std::vector<Rgb>& pixels);
