// Fuzz target for the reader of the map pair. The input is split in two: its first byte is the
// length of the "Map0.inf" part that follows, the rest is "Map0.nlr". Both are read in memory
// and, written to a folder of this process, from disk. Either way a read must give a map of a
// valid size with exactly one code per cell, decoded as stored, or a message; both ways must
// agree, and a map read must save and read back the same.

#include "map/map_files.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

using namespace mapedit;

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "map reader fuzz: %s\n", what);
        std::abort();
    }
}

// A folder of this process's own, removed when it exits normally.
class TScratchFolder {
public:
    TScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "mapedit-fuzz-XXXXXX");
        Require(::mkdtemp(pattern.data()) != nullptr, "cannot make a scratch folder");
        Path = pattern;
    }
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;
    ~TScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    std::filesystem::path Path;
};

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    Require(file != nullptr, "cannot write a scratch file");
    Require(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(),
            "short write of a scratch file");
    Require(std::fclose(file) == 0, "cannot close a scratch file");
}

bool IsReadMessage(const std::string& message) {
    return message == "Invalid numeric input" || message == "Invalid map size" ||
           message == "Read beyond end of file";
}

// A result is a valid map decoded from `nlr`, or no map and a message.
void CheckResult(const TResult<TMapData>& result, std::string_view nlr) {
    if (!result.Ok()) {
        Require(!result.Error().empty(), "no map and no message");
        Require(IsReadMessage(result.Error()), "unexpected message");
        return;
    }
    const TMapData& map = *result;
    Require(map.Width >= 1 && map.Width <= MaxMapWidth, "width outside the grid");
    Require(map.Height >= 1 && map.Height <= MaxMapHeight, "height outside the grid");
    const std::size_t cells = static_cast<std::size_t>(map.Width) * map.Height;
    Require(map.Codes.size() == cells, "not one code per cell");
    Require(nlr.size() >= 2 * cells, "a map from too few bytes");
    for (std::size_t i = 0; i < cells; ++i) {
        const auto low = static_cast<unsigned char>(nlr[2 * i]);
        const auto high = static_cast<unsigned char>(nlr[2 * i + 1]);
        Require(map.Codes[i] == (low | high << 8), "a code not decoded as stored");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t infLength = std::min<std::size_t>(data[0], bytes.size());
    const std::string_view inf = bytes.substr(0, infLength);
    const std::string_view nlr = bytes.substr(infLength);

    const TResult<TMapData> parsed = DecodeMapPair(inf, nlr);
    CheckResult(parsed, nlr);

    static TScratchFolder folder;
    WriteFile(folder.Path / MapInfName, inf);
    WriteFile(folder.Path / MapNlrName, nlr);
    const TResult<TMapData> read = LoadMapPair(folder.Path);
    CheckResult(read, nlr);
    Require(read.Ok() == parsed.Ok(), "memory and disk disagree");
    Require(read.Ok() || read.Error() == parsed.Error(), "memory and disk give different messages");
    if (!parsed.Ok()) {
        return 0;
    }
    Require(read->Width == parsed->Width && read->Height == parsed->Height &&
                read->Codes == parsed->Codes,
            "memory and disk give different maps");

    // What was read saves and reads back the same.
    const TMapData& map = *parsed;
    static TMapGrid<std::uint16_t> grid;
    grid.Fill(0);
    for (int r = 1; r <= map.Height; ++r) {
        for (int c = 1; c <= map.Width; ++c) {
            grid(c, r) = map.Code(c, r);
        }
    }
    const std::string savedInf = EncodeMapInf(map.Width, map.Height);
    const std::string savedNlr = EncodeMapNlr({map.Width, map.Height, grid});
    Require(savedNlr == nlr.substr(0, savedNlr.size()), "saved codes differ from those read");
    const TResult<TMapData> reread = DecodeMapPair(savedInf, savedNlr);
    Require(reread.Ok() && reread->Width == map.Width && reread->Height == map.Height &&
                reread->Codes == map.Codes,
            "a saved map reads back differently");
    return 0;
}
