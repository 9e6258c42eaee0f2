// Tiled itself as the client: it opens what maptool exports without a warning, converts it
// between its formats, and maptool imports Tiled's own files back to the very same pair.

#include "maptool_runner.h"

#include <nlohmann/json.hpp>

#include <numeric>

namespace mapedit::testing {
namespace {

const std::string Maptool = MAPTOOL_PATH;

std::string FindTiled() {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path tiled = std::filesystem::path(folder) / "tiled";
        if (::access(tiled.c_str(), X_OK) == 0) {
            return tiled.string();
        }
    }
    return {};
}

// Tiled headless, with a home and runtime folder of its own in `folder`.
TRun RunTiled(const std::string& tiled, const TTempFolder& folder,
              const std::vector<std::string>& args) {
    std::filesystem::create_directories(folder / "home");
    std::filesystem::create_directories(folder / "runtime");
    std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all);
    std::vector<std::string> argv = {tiled};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, folder.Path(),
                      {{"QT_QPA_PLATFORM", "offscreen"},
                       {"HOME", (folder / "home").string()},
                       {"XDG_CONFIG_HOME", (folder / "home").string()},
                       {"XDG_RUNTIME_DIR", (folder / "runtime").string()}});
}

class TiledRoundTripTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tiled = FindTiled();
        if (Tiled.empty()) {
            GTEST_SKIP() << "tiled is not installed (Debian package tiled); the round trip "
                            "through Tiled is not tested";
        }
    }
    std::string Tiled;
};

TEST_F(TiledRoundTripTest, EveryCodeSurvivesTiledConvertingBetweenItsFormats) {
    TTempFolder folder;
    // 23 x 5: odd on both axes; every code 0..66 at least once, in changing neighbourhoods.
    std::vector<std::uint16_t> every(67);
    std::iota(every.begin(), every.end(), 0);
    WriteTestPair(folder.Path(), MakeMap(23, 5, every));
    const TPairBytes original = ReadPairBytes(folder.Path());

    for (const char* exported : {"level.tmx", "level.tmj"}) {
        const TRun run = RunProgram({Maptool, "export", exported}, folder.Path());
        ASSERT_EQ(run.Status, 0) << run.Err;
    }

    // Tiled opens each export and writes the other format, then the JSON back as TMX.
    struct TConversion {
        const char* Format;
        const char* From;
        const char* To;
    };
    for (const TConversion& c : {TConversion{"json", "level.tmx", "tiled-from-tmx.tmj"},
                                 TConversion{"tmx", "level.tmj", "tiled-from-tmj.tmx"},
                                 TConversion{"tmx", "tiled-from-tmx.tmj", "tiled-back.tmx"}}) {
        const TRun run = RunTiled(Tiled, folder, {"--export-map", c.Format, c.From, c.To});
        ASSERT_EQ(run.Status, 0) << c.From << ": " << run.Err;
        EXPECT_EQ(run.Err, "") << "Tiled warned about " << c.From;
        EXPECT_EQ(run.Out, "") << "Tiled warned about " << c.From;
    }

    // The tileset picture was found and matched the tileset: Tiled keeps all 66 tiles.
    const nlohmann::json converted =
        nlohmann::json::parse(ReadBytes(folder / "tiled-from-tmx.tmj"));
    EXPECT_EQ(converted["tilesets"][0]["tilecount"], 66);
    EXPECT_EQ(converted["tilesets"][0]["image"], "level.tiles.png");

    for (const char* file : {"tiled-from-tmx.tmj", "tiled-from-tmj.tmx", "tiled-back.tmx"}) {
        TTempFolder target;
        const TRun run = RunProgram({Maptool, "import", (folder / file).string()}, target.Path());
        ASSERT_EQ(run.Status, 0) << file << ": " << run.Err;
        EXPECT_EQ(ReadPairBytes(target.Path()), original) << file;
    }
}

} // namespace
} // namespace mapedit::testing
