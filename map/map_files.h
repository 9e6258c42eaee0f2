#pragma once
#include "map/file_layer.h"
#include "map/map_grid.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace mapedit {

inline constexpr std::string_view MapInfName = "Map0.inf";
inline constexpr std::string_view MapNlrName = "Map0.nlr";

// A map as the file pair holds it: the size and the codes row by row, column by column.
struct TMapData {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint16_t> Codes;
    std::uint16_t Code(int column, int row) const {
        return Codes[static_cast<std::size_t>(row - 1) * Width +
                     static_cast<std::size_t>(column - 1)];
    }
};

// The two files' exact contents for a map of width x height taken from the grid.
std::string EncodeMapInf(int width, int height);
std::string EncodeMapNlr(TMapCodes map);

// Reads the two numbers of "Map0.inf" by the text-file rules: blanks and control characters
// before a number are skipped, the rest of a number's line is ignored, a number missing at the
// end of the file reads as 0. Fails with "Invalid numeric input" for a token that is not a
// 32-bit integer.
struct TMapSize {
    int Width = 0;
    int Height = 0;
};
TResult<TMapSize> DecodeMapInf(std::string_view text);

// Checks a size read from "Map0.inf": fails with "Invalid map size" outside 1..128 x 1..80.
TResult<TMapSize> DecodeMapSize(std::string_view inf);

// Checks a size and decodes the codes of a pair already read into memory. Fails with "Invalid
// map size" outside 1..128 x 1..80 and "Read beyond end of file" for too few bytes; extra bytes
// are ignored.
TResult<TMapData> DecodeMapPair(std::string_view inf, std::string_view nlr);

// Reads the pair from `folder` without touching any editor state. An interrupted save found
// there is finished or undone first (see RecoverMapPair); where that is impossible (a
// read-only folder) the load is refused rather than read a mixed pair. Files that are not
// regular files (FIFO, socket, device, folder) are refused at once, without blocking. `io` is
// what the reading and that repair use.
TResult<TMapData> LoadMapPair(const std::filesystem::path& folder,
                              const TFileIo& io = TFileIo::System());

// Writes the pair into `folder`, all or nothing, whole after a crash at any instant: both
// targets are checked first; the new contents go to temporary files beside the targets (a
// symbolic link is followed to its target and stays a link), are flushed, then renamed over
// the pair, the two renames made one recoverable step by a journal. A replaced file keeps its
// 0777 permission bits and, where the process may, its owner and group. On failure the old
// pair is as it was and no temporary file remains.
//
// `beforeReplace`, when given, is called once the save has locked the folder, finished any
// interrupted save there and checked the targets, just before anything is written, with the
// pair about to be replaced: what the history keeps. No other save of the folder can come
// between that look and the replacement.
struct TReplacedPair {
    std::optional<std::string> Inf; // nullopt: not there (or not readable)
    std::optional<std::string> Nlr;
};
using TBeforeReplace = std::function<void(const TReplacedPair&)>;
TResult<void> SaveMapPair(const std::filesystem::path& folder, TMapCodes map,
                          const TFileIo& io = TFileIo::System(),
                          const TBeforeReplace& beforeReplace = {});

// Finishes or undoes a save in `folder` that was interrupted by a crash, and removes the
// temporary files such a save left; the map pair is then one whole map, the old or the new.
// Touches nothing else: no editor state, no file the editor did not create. Succeeds when there
// was nothing to do. LoadMapPair and SaveMapPair do this themselves first; the editor calls it
// once at start-up for its working folder.
TResult<void> RecoverMapPair(const std::filesystem::path& folder,
                             const TFileIo& io = TFileIo::System());

} // namespace mapedit
