#include "maptool/pair_io.h"

#include "maptool/command.h"

#include <cassert>
#include <memory>

namespace mapedit::maptool {

TMapLoadResult ReadPair(const std::filesystem::path& dir) {
    TMapLoadResult result = ReadMapFiles(dir);
    if (!result.Map) {
        result.Message = "cannot read the map in " + FolderName(dir) + ": " + result.Message;
    }
    return result;
}

TMapFileResult WritePair(const std::filesystem::path& dir, const TMapData& map) {
    assert(map.Width >= 1 && map.Width <= MaxMapWidth && map.Height >= 1 &&
           map.Height <= MaxMapHeight && "map size outside the grid");
    // The grid is 20 KB: keep it off the stack.
    const auto codes = std::make_unique<TMapGrid<std::uint16_t>>();
    for (int r = 1; r <= map.Height; ++r) {
        for (int c = 1; c <= map.Width; ++c) {
            (*codes)(c, r) = map.Code(c, r);
        }
    }
    TMapFileResult result = WriteMapFiles(dir, map.Width, map.Height, *codes);
    if (!result.Ok) {
        result.Message = "cannot write the map in " + FolderName(dir) + ": " + result.Message;
    }
    return result;
}

} // namespace mapedit::maptool
