#pragma once

#include "picture_lists.h"

#include <string>
#include <vector>

// Renders every picture at twice its size with its name under it, one row per series, on a
// checkerboard that shows the transparent parts or, onMap, on the map's dark backdrop as
// the editor shows them. Returns an error message or "".
std::string WriteContactSheet(const std::string& path, const std::vector<FinishedPicture>& pictures,
                              bool onMap);
