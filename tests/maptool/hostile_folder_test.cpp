// The real maptool in level folders made to steer it at files outside the level: it may refuse,
// but nothing outside the level changes.

#include "../map/hostile_folders.h"
#include "maptool_runner.h"

#include <gtest/gtest.h>

namespace mapedit::testing {
namespace {

// Each case becomes one test: Build shapes the sandbox, then info and import run on the level, and
// a census of the outside folder taken once before them is compared after both.
class HostileFolderTool : public ::testing::TestWithParam<hostile::THostileCase> {};

TEST_P(HostileFolderTool, InfoAndImportTouchNothingOutside) {
    const hostile::THostileCase& hostileCase = GetParam();
    // Giving files to another user takes root, so such cases are skipped rather than failed,
    // before anything is created.
    if (hostileCase.NeedsRoot && ::geteuid() != 0) {
        GTEST_SKIP() << "needs root to give files to another user";
    }
    TTempFolder folder;
    const hostile::TSandbox box{folder.Path()};
    std::filesystem::create_directories(box.Level());
    std::filesystem::create_directories(box.Outside());
    const std::filesystem::path tmj = folder.Path() / "small.tmj";
    WriteBytes(tmj, R"({"width":1,"height":1,"tilewidth":32,"tileheight":32,"orientation":)"
                    R"("orthogonal","infinite":false,"tilesets":[{"firstgid":1,"name":"mapedit",)"
                    R"("tilewidth":32,"tileheight":32}],)"
                    R"("layers":[{"type":"tilelayer","width":1,"height":1,"data":[1]}]})");
    // The census follows Build, so what the case itself plants outside belongs to the baseline and
    // is not blamed on maptool.
    hostileCase.Build(box);
    const auto outside = hostile::Census(box.Outside());
    const std::map<std::string, std::string> noHistory{
        {"XDG_STATE_HOME", (folder.Path() / "state").string()}};

    const TRun info =
        RunProgram({MAPTOOL_PATH, "--dir", box.Level().string(), "info"}, folder.Path(), noHistory);
    EXPECT_EQ(hostile::Census(box.Outside()), outside) << "after info: " << info.Err;
    const TRun import =
        RunProgram({MAPTOOL_PATH, "--dir", box.Level().string(), "import", tmj.string()},
                   folder.Path(), noHistory);
    EXPECT_EQ(hostile::Census(box.Outside()), outside) << "after import: " << import.Err;
    // The source map is plain, 1 x 1 with one mapedit tile, so the failure has to come from the
    // level folder; SaveMessage pins it to the reason this case is about.
    EXPECT_NE(import.Status, 0);
    EXPECT_NE(import.Err.find(hostileCase.SaveMessage), std::string::npos) << import.Err;
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileFolderTool, ::testing::ValuesIn(hostile::HostileCases()),
                         [](const ::testing::TestParamInfo<hostile::THostileCase>& info) {
                             return info.param.Name;
                         });

} // namespace
} // namespace mapedit::testing
