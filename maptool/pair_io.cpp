#include "maptool/pair_io.h"

#include "map/history.h"
#include "maptool/command.h"

#include <cassert>
#include <iostream>
#include <memory>
#include <optional>

namespace mapedit::maptool {

TResult<TMapData> ReadPair(const std::filesystem::path& dir) {
    TResult<TMapData> result = LoadMapPair(dir);
    if (!result) {
        return Failure("cannot read the map in " + FolderName(dir) + ": " + result.Error());
    }
    return result;
}

TResult<void> WritePair(const std::filesystem::path& dir, const TMapData& map) {
    assert(map.Width >= 1 && map.Width <= MaxMapWidth && map.Height >= 1 &&
           map.Height <= MaxMapHeight && "map size outside the grid");
    // The grid is 20 KB: keep it off the stack.
    const auto codes = std::make_unique<TMapGrid<std::uint16_t>>();
    for (int r = 1; r <= map.Height; ++r) {
        for (int c = 1; c <= map.Width; ++c) {
            (*codes)(c, r) = map.Code(c, r);
        }
    }
    // The pair it replaces goes into the history first; a history that cannot be written is
    // one line on standard error and the write goes ahead.
    TResult<void> result;
    if (const TResult<std::filesystem::path> folder = DefaultHistoryFolder()) {
        THistory history(*folder);
        const THistorySaveResult saved =
            SaveMapWithHistory(dir, {map.Width, map.Height, *codes}, history);
        if (!saved.History.Ok()) {
            std::cerr << "maptool: " << saved.History.Error() << '\n';
        }
        result = saved.Save;
    } else {
        std::cerr << "maptool: the replaced map is not kept: " << folder.Error() << '\n';
        result = SaveMapPair(dir, {map.Width, map.Height, *codes});
    }
    if (!result) {
        return Failure("cannot write the map in " + FolderName(dir) + ": " + result.Error());
    }
    return result;
}

} // namespace mapedit::maptool
