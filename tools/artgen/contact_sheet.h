#pragma once

#include "picture_lists.h"

#include <string>
#include <vector>

// Renders every picture at twice its size with its name under it, on a checkerboard that
// shows the transparent parts, one row per series. Returns an error message or "".
std::string WriteContactSheet(const std::string& path,
                              const std::vector<FinishedPicture>& pictures);
