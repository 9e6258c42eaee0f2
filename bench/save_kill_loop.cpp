// The program behind save-kill-loop.sh: saves the map pair in a loop until it is killed, and
// judges what a kill left. Built by the script; not part of the build or of CI.
//
//   save_kill_loop save FOLDER    saves a 32 x 20 and a 128 x 80 map in turn, forever
//   save_kill_loop check FOLDER   prints "<on disk> <loaded>": on disk "mixed" when the raw
//                                 files hold one map's size beside the other's codes, else
//                                 "whole"; loaded "small", "large", "none" (no pair yet) or
//                                 "BAD:<what>" for anything else a fresh load gives
//   save_kill_loop final FOLDER   saves once more and prints every file beside the pair

#include "map/map_files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace mapedit;
namespace fs = std::filesystem;

namespace {

TMapGrid<std::uint16_t> Pattern(int salt) {
    TMapGrid<std::uint16_t> grid;
    for (int r = 1; r <= MaxMapHeight; ++r) {
        for (int c = 1; c <= MaxMapWidth; ++c) {
            grid(c, r) = static_cast<std::uint16_t>(salt + r * 131 + c * 7);
        }
    }
    return grid;
}

const TMapGrid<std::uint16_t> SmallCodes = Pattern(1);
const TMapGrid<std::uint16_t> LargeCodes = Pattern(20000);

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Is(const TMapData& map, int width, int height, const TMapGrid<std::uint16_t>& codes) {
    if (map.Width != width || map.Height != height) {
        return false;
    }
    for (int r = 1; r <= height; ++r) {
        for (int c = 1; c <= width; ++c) {
            if (map.Code(c, r) != codes(c, r)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s save|check|final FOLDER\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    const fs::path folder = argv[2];
    if (mode == "save") {
        for (unsigned i = 0;; ++i) {
            const bool small = i % 2 == 0;
            const TResult<void> result = small ? SaveMapPair(folder, {32, 20, SmallCodes})
                                               : SaveMapPair(folder, {128, 80, LargeCodes});
            if (!result.Ok()) {
                std::fprintf(stderr, "save failed: %s\n", result.Error().c_str());
                return 1;
            }
        }
    }
    if (mode == "check") {
        const std::string inf = Bytes(folder / MapInfName);
        const std::string nlr = Bytes(folder / MapNlrName);
        const bool mixed =
            (inf == EncodeMapInf(32, 20) && nlr != EncodeMapNlr({32, 20, SmallCodes})) ||
            (inf == EncodeMapInf(128, 80) && nlr != EncodeMapNlr({128, 80, LargeCodes}));
        const TResult<TMapData> loaded = LoadMapPair(folder);
        std::string what;
        if (!loaded.Ok()) {
            what = loaded.Error() == "File not found" && !fs::exists(folder / MapNlrName) &&
                           !fs::exists(folder / MapInfName)
                       ? "none"
                       : "BAD:" + loaded.Error();
        } else if (Is(*loaded, 32, 20, SmallCodes)) {
            what = "small";
        } else if (Is(*loaded, 128, 80, LargeCodes)) {
            what = "large";
        } else {
            what = "BAD:" + std::to_string(loaded->Width) + "x" + std::to_string(loaded->Height) +
                   "-scrambled";
        }
        std::printf("%s %s\n", mixed ? "mixed" : "whole", what.c_str());
        return 0;
    }
    if (mode == "final") {
        const TResult<void> result = SaveMapPair(folder, {32, 20, SmallCodes});
        if (!result.Ok()) {
            std::printf("save failed: %s\n", result.Error().c_str());
            return 1;
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name != MapInfName && name != MapNlrName) {
                std::printf("%s\n", name.c_str());
            }
        }
        return 0;
    }
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
}
