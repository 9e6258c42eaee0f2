// Fuzz target for the import of Tiled maps. Every input is read both as TMX and as Tiled's JSON,
// in a folder that holds external tilesets for the maps that name one. Either way a read must
// give a map of a valid size whose codes are empty cells or tiles of "mapedit", or one line of
// text that cannot steer a terminal; a map read must export and import back the same.

#include "exchange/tiled_reader.h"
#include "exchange/tiled_writer.h"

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
        std::fprintf(stderr, "tiled reader fuzz: %s\n", what);
        std::abort();
    }
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    Require(file != nullptr, "cannot write a scratch file");
    Require(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(),
            "short write of a scratch file");
    Require(std::fclose(file) == 0, "cannot close a scratch file");
}

// A folder of this process's own with the tilesets the seed maps name, removed when it exits.
class TTilesetFolder {
public:
    TTilesetFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "mapedit-fuzz-XXXXXX");
        Require(::mkdtemp(pattern.data()) != nullptr, "cannot make a scratch folder");
        Path = pattern;
        std::filesystem::create_directory(Path / "sets");
        WriteFile(Path / "ok.tsx", R"(<?xml version="1.0"?><tileset name="mapedit" )"
                                   R"(tilewidth="32" tileheight="32" tilecount="66"/>)");
        WriteFile(Path / "sets" / "ok.tsj", R"({"name":"mapedit","tilewidth":32,"tileheight":32})");
        WriteFile(Path / "other.tsj", R"({"name":"other","tilewidth":16,"tileheight":16})");
    }
    TTilesetFolder(const TTilesetFolder&) = delete;
    TTilesetFolder& operator=(const TTilesetFolder&) = delete;
    ~TTilesetFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    std::filesystem::path Path;
};

// One line of UTF-8 without control characters (C0, DEL or C1), and not a page of it.
bool IsOneSafeLine(std::string_view text) {
    if (text.empty() || text.size() > 1000) {
        return false;
    }
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            return false;
        }
        if (c < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        if (length == 0 || c > 0xF4 || i + length > text.size()) {
            return false;
        }
        std::uint32_t code = c & (0x7Fu >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = code << 6 | (next & 0x3Fu);
        }
        if (code <= 0x9F || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF ||
            (length == 3 && code < 0x800) || (length == 4 && code < 0x10000)) {
            return false;
        }
        i += length;
    }
    return true;
}

void CheckImport(std::string_view text, TTiledFormat format, const std::filesystem::path& folder) {
    const TResult<TMapData> imported = DecodeTiledMap(text, format, folder);
    if (!imported.Ok()) {
        Require(IsOneSafeLine(imported.Error()), "a refusal that is not one safe line");
        return;
    }
    const TMapData& map = *imported;
    Require(map.Width >= 1 && map.Width <= MaxMapWidth, "width outside the grid");
    Require(map.Height >= 1 && map.Height <= MaxMapHeight, "height outside the grid");
    Require(map.Codes.size() == static_cast<std::size_t>(map.Width) * map.Height,
            "not one code per cell");
    for (const std::uint16_t code : map.Codes) {
        Require(code <= TilesetTileCount, "a code that no tile of \"mapedit\" gives");
    }

    // What was imported exports and imports back the same, in both formats.
    for (const TTiledFormat again : {TTiledFormat::Tmx, TTiledFormat::Json}) {
        const TResult<std::string> exported = EncodeTiledMap(map, again, "map.tiles.png");
        Require(exported.Ok(), "an imported map that cannot be exported");
        const TResult<TMapData> reread = DecodeTiledMap(*exported, again, folder);
        Require(reread.Ok() && reread->Width == map.Width && reread->Height == map.Height &&
                    reread->Codes == map.Codes,
                "an exported map imports back differently");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TTilesetFolder folder;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckImport(text, TTiledFormat::Tmx, folder.Path);
    CheckImport(text, TTiledFormat::Json, folder.Path);
    return 0;
}
