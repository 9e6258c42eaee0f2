// The maptool program as a user runs it: arguments in, exit status, one line on standard error
// for a failure, and the files it leaves. Bad inputs leave the pair exactly as it was.
//
// Sections: fixtures - the program - render - export and import - import refusals - info -
// history and restore

#include "map/file_layer.h"
#include "map/history.h"
#include "maptool_runner.h"

#include <nlohmann/json.hpp>

#include <sys/stat.h>

namespace mapedit::testing {
namespace {

// ---------------------------------------------------------------------------------------------
// Fixtures

const std::string MaptoolPath = MAPTOOL_PATH;

// A small map of every kind of cell: objects, the empty cell, a palette code without object.
const std::vector<std::uint16_t> SmallCodes = {1, 2, 3, 66, 0, 47};

// The replaceable pieces of a 3 x 2 Tiled XML map. The defaults make a map that imports as
// SmallCodes, and a test swaps one piece, so a refusal can be traced to that piece.
struct TTmx {
    std::string Map = R"(orientation="orthogonal" width="3" height="2" tilewidth="32" )"
                      R"(tileheight="32" infinite="0")";
    std::string Tilesets = R"(<tileset firstgid="1" name="mapedit" tilewidth="32" )"
                           R"(tileheight="32" tilecount="66" columns="22"/>)";
    // A tile number is firstgid plus the index in the tileset. With firstgid 1 the numbers equal
    // the editor's codes: 66 is index 65, the last of the 66 tiles, and 0 stays the empty cell.
    std::string Data = R"(<data encoding="csv">1,2,3,
66,0,47</data>)";
    // Placed after the tile layer, for cases that need a second layer; empty by default.
    std::string Layers;
    // The layer element keeps its 3 x 2 size whatever Map says, so a case that changes the map's
    // size changes the map element alone.
    std::string Text() const {
        return R"(<?xml version="1.0" encoding="UTF-8"?>)"
               "\n<map version=\"1.8\" " +
               Map + ">\n" + Tilesets +
               "\n<layer id=\"1\" name=\"Map0\" width=\"3\" height=\"2\">" + Data + "</layer>\n" +
               Layers + "</map>\n";
    }
};

// The text replaces all the default attributes, not just one, so a caller has to repeat those it
// wants to keep. Several cases leave out infinite this way.
TTmx WithMap(const std::string& map) {
    TTmx tmx;
    tmx.Map = map;
    return tmx;
}
// Replaces the whole list of tilesets; an empty string gives a map without a tileset, where any
// tile number other than 0 has no owner.
TTmx WithTilesets(const std::string& tilesets) {
    TTmx tmx;
    tmx.Tilesets = tilesets;
    return tmx;
}
// The caller passes the complete data element, so the encoding and compression attributes can vary
// along with the content.
TTmx WithData(const std::string& data) {
    TTmx tmx;
    tmx.Data = data;
    return tmx;
}
// The given layers come in addition to "Map0"; they do not replace it.
TTmx WithLayers(const std::string& layers) {
    TTmx tmx;
    tmx.Layers = layers;
    return tmx;
}

// An empty compression leaves the attribute out instead of writing it empty. The line breaks and
// spaces around the payload mean that the reader has to skip white space before it decodes.
std::string Base64Data(const std::string& compression, const std::string& payload) {
    return R"(<data encoding="base64")" +
           (compression.empty() ? std::string() : " compression=\"" + compression + "\"") +
           ">\n   " + payload + "\n  </data>";
}

// layerData is pasted in raw just before the layer's closing brace. A caller can therefore end the
// layer itself and open another, as in "data":[...]},{"type":"imagelayer","name":"Sky". With an
// empty layerData the result is not valid JSON and serves only for finding offsets: the text
// before layerData is the same for any layerData.
std::string SmallJson(const std::string& layerData,
                      const std::string& tileset = R"({"firstgid":1,"name":"mapedit",)"
                                                   R"("tilewidth":32,"tileheight":32})") {
    return R"({"type":"map","orientation":"orthogonal","width":3,"height":2,"tilewidth":32,)"
           R"("tileheight":32,"infinite":false,"tilesets":[)" +
           tileset + R"(],"layers":[{"type":"tilelayer","name":"Map0","width":3,"height":2,)" +
           layerData + "}]}";
}

// The history of every run goes to a folder of the tests' own, never the user's.
const TTempFolder& SharedStateHome() {
    // Made on first use and shared by the later runs of the same process. Entries from earlier
    // imports pile up in it, so a test that looks at history ids or counts has to pass a state
    // folder of its own.
    static const TTempFolder folder;
    return folder;
}

// Runs maptool with the given folder as the current one, so relative paths in args and the default
// level both mean that folder. args is taken by value because the program's path is put in front
// of it.
TRun Maptool(const TTempFolder& folder, std::vector<std::string> args,
             const std::filesystem::path& stateHome = SharedStateHome().Path()) {
    args.insert(args.begin(), MaptoolPath);
    return RunProgram(args, folder.Path(), {{"XDG_STATE_HOME", stateHome.string()}});
}

// The pair a test starts from: 7 x 3, odd on both axes, every cell of SmallCodes' kinds.
class MaptoolTest : public ::testing::Test {
protected:
    // The pair is two files, Map0.inf and Map0.nlr. Tests that count the entries of the folder
    // build on that number, so a further file written here would break them.
    void SetUp() override { WriteTestPair(Folder.Path(), MakeMap(7, 3, {1, 36, 37, 0, 50, 46})); }
    TTempFolder Folder;
};

// ---------------------------------------------------------------------------------------------
// The program

TEST_F(MaptoolTest, HelpAndVersionSucceedAndHelpFitsAScreen) {
    // Both the general help and the help of each command have to fit, so a new command belongs in
    // this list too.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                                 {"render", "--help"},
                                                 {"export", "--help"},
                                                 {"import", "--help"},
                                                 {"info", "--help"},
                                                 {"history", "--help"},
                                                 {"restore", "--help"}}) {
        const TRun run = Maptool(Folder, args);
        EXPECT_EQ(run.Status, 0) << args[0];
        EXPECT_EQ(run.Err, "");
        // The limits are the classic terminal of 80 columns and 24 lines. The length is counted in
        // bytes, so a character beyond ASCII would count more than once.
        std::istringstream lines(run.Out);
        int count = 0;
        for (std::string line; std::getline(lines, line); ++count) {
            EXPECT_LE(line.size(), 80u) << line;
        }
        EXPECT_LE(count, 24) << run.Out;
    }
    const TRun version = Maptool(Folder, {"--version"});
    EXPECT_EQ(version.Status, 0);
    // The version is joined into the literal when the test is compiled, so the test and the
    // program have to be built with the same MAPTOOL_VERSION.
    EXPECT_EQ(version.Out, "maptool " MAPTOOL_VERSION "\n");
}

// Name becomes part of the test's name, so it has to be unique in its suite and made of letters
// and digits. Message is a fragment to be found in standard error, not the whole line.
struct TUsageCase {
    const char* Name;
    std::vector<std::string> Args;
    const char* Message;
};

// MaptoolTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class MaptoolUsageTest : public MaptoolTest, public ::testing::WithParamInterface<TUsageCase> {};

// Status 2 marks arguments that were wrong in themselves, while the other tests expect 1 for a
// well-formed command whose work failed. Scripts can tell the two apart by it.
TEST_P(MaptoolUsageTest, IsAUsageErrorWithOneLineAndTouchesNothing) {
    const TPairBytes before = ReadPairBytes(Folder.Path());
    const TRun run = Maptool(Folder, GetParam().Args);
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    // rfind with position 0 can match at the very start only, so this is a test for a prefix: it
    // gives 0 or npos.
    EXPECT_EQ(run.Err.rfind("maptool: ", 0), 0u) << run.Err;
    EXPECT_NE(run.Err.find(GetParam().Message), std::string::npos) << run.Err;
    EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
    EXPECT_EQ(ReadPairBytes(Folder.Path()), before);
    // Comparing the pair's bytes would not notice an additional file; counting the entries does.
    // The two are Map0.inf and Map0.nlr.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder.Path()), {}), 2)
        << "no file was made";
}

// The scale cases take the values just outside 1 to 4 and one that is no number. RenderIntoThePair
// shows what the .png rule protects: without it a picture could replace Map0.nlr. For
// ImportNotTiled no map.txt exists, yet a usage error is expected and not a missing file, so the
// extension has to be judged before the file is opened.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaptoolUsageTest,
    ::testing::Values(TUsageCase{"NoCommand", {}, "subcommand is required"},
                      TUsageCase{"UnknownCommand", {"draw"}, "unknown command draw"},
                      TUsageCase{"UnknownOption", {"info", "--yaml"}, "--yaml"},
                      TUsageCase{"RenderWithoutOut", {"render"}, "OUT.png"},
                      TUsageCase{"RenderNotPng", {"render", "map.jpg"}, ".png"},
                      TUsageCase{"RenderIntoThePair", {"render", "Map0.nlr"}, ".png"},
                      TUsageCase{"ScaleZero", {"render", "m.png", "--scale", "0"}, "1 to 4"},
                      TUsageCase{"ScaleFive", {"render", "m.png", "--scale", "5"}, "1 to 4"},
                      TUsageCase{"ScaleNotANumber", {"render", "m.png", "--scale", "x"}, "x"},
                      TUsageCase{"ExportNotTiled", {"export", "map.xml"}, ".tmx"},
                      TUsageCase{"ImportNotTiled", {"import", "map.txt"}, ".tmx"},
                      TUsageCase{"TwoCommands", {"info", "render", "m.png"}, "render"}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------------------------
// Render

struct TRenderCase {
    int Width;
    int Height;
    // The options as given on the command line. Scale repeats the factor in them as a number for
    // the expected size, so the two have to agree; it is 1 where --scale is left out.
    std::vector<std::string> Options;
    int Scale;
};

// Takes plain TestWithParam and makes its own folder, since each case needs a pair of its own size
// instead of the fixture's 7 x 3.
class MaptoolRenderTest : public ::testing::TestWithParam<TRenderCase> {};

TEST_P(MaptoolRenderTest, WritesAPictureOf32PixelsPerCellTimesTheScale) {
    const TRenderCase& c = GetParam();
    TTempFolder folder;
    // The codes include 0, the empty cell, and 47 and 300, which have no object; a picture has to
    // come out all the same.
    WriteTestPair(folder.Path(), MakeMap(c.Width, c.Height, {1, 0, 47, 300, 46}));
    std::vector<std::string> args = {"render", "map.png"};
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    const TRun run = Maptool(folder, args);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out + run.Err, "") << "quiet on success";
    // For 7 x 3 cells at scale 3 the picture is 32 * 7 * 3 = 672 by 32 * 3 * 3 = 288 pixels.
    // --grid has to leave the size as it is, so the lines are drawn within the cells.
    EXPECT_EQ(PngSize(ReadBytes(folder / "map.png")),
              std::make_pair(32 * c.Width * c.Scale, 32 * c.Height * c.Scale));
}

// The sizes run from 1 x 1 to 128 x 80, the smallest and the largest map the editor takes; 7 x 3
// is odd on both axes.
INSTANTIATE_TEST_SUITE_P(Sizes, MaptoolRenderTest,
                         ::testing::Values(TRenderCase{32, 20, {}, 1},
                                           TRenderCase{64, 40, {"--grid"}, 1},
                                           TRenderCase{128, 80, {}, 1},
                                           TRenderCase{1, 1, {"--scale", "4"}, 4},
                                           TRenderCase{7, 3, {"--grid", "--scale", "3"}, 3}));

TEST_F(MaptoolTest, RenderReplacesAnOldPictureAndFailsCleanlyWithoutAPair) {
    // Render replaces an existing picture without asking, unlike export, which wants --force for
    // an existing map. The old content is no PNG, so the size read afterwards can only come from
    // the new file.
    WriteBytes(Folder / "map.png", "old");
    ASSERT_EQ(Maptool(Folder, {"render", "map.png"}).Status, 0);
    EXPECT_EQ(PngSize(ReadBytes(Folder / "map.png")), std::make_pair(7 * 32, 3 * 32));

    // A folder without a pair is a failure of the work, hence status 1 and not 2, and no picture
    // may be left behind.
    TTempFolder empty;
    const TRun run = Maptool(empty, {"render", "map.png"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "maptool: cannot read the map in the current folder: File not found\n");
    EXPECT_FALSE(std::filesystem::exists(empty / "map.png"));
}

TEST_F(MaptoolTest, AnOutputThatCannotBeWrittenIsNamedWithTheReasonAndLeavesNoTemporaryFile) {
    // A folder that has the name of the output, for the case where the path exists but cannot be
    // replaced by a file.
    std::filesystem::create_directories(Folder / "shot.png");
    // Err is the whole of standard error. The export case names map.tiles.png and not map.tmx,
    // since export comes upon the tileset picture first; changing that order changes this message.
    const struct {
        std::vector<std::string> Args;
        const char* Err;
    } cases[] = {
        {{"render", "no/such/map.png"}, "maptool: cannot write no/such/map.png: no such folder\n"},
        {{"render", "shot.png"}, "maptool: cannot write shot.png: is a folder\n"},
        {{"export", "no/such/map.tmx"},
         "maptool: cannot write no/such/map.tiles.png: no such folder\n"},
        {{"render", "Нет/Карта.png"}, "maptool: cannot write Нет/Карта.png: no such folder\n"},
    };
    for (const auto& c : cases) {
        const TRun run = Maptool(Folder, c.Args);
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Err, c.Err);
    }
    // The third entry is the folder shot.png made above. A temporary file left by a failed write
    // would make a fourth.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder.Path()), {}), 3)
        << "the pair and the folder, nothing else";
}

// ---------------------------------------------------------------------------------------------
// Export and import

TEST(MaptoolExchangeTest, ExportThenImportGivesThePairBackInBothFormatsAndAllSizes) {
    // The sizes include both limits, 1 x 1 and 128 x 80, and shapes that would show width and
    // height being swapped. 67 x 1 has exactly one cell for each of the 67 codes.
    for (const auto& [width, height] :
         {std::pair{32, 20}, {64, 40}, {128, 80}, {1, 1}, {67, 1}, {5, 13}}) {
        for (const char* out : {"level.tmx", "level.tmj"}) {
            TTempFolder folder;
            // The values 0 to 66 are all the codes a Tiled map can hold here: the empty cell and
            // the 66 tiles.
            std::vector<std::uint16_t> every(67);
            std::iota(every.begin(), every.end(), 0);
            WriteTestPair(folder.Path(), MakeMap(width, height, every));
            const TPairBytes original = ReadPairBytes(folder.Path());
            ASSERT_EQ(Maptool(folder, {"export", out}).Status, 0) << out;
            // The tileset picture holds 66 tiles in 22 columns and 3 rows of 32 pixels: 22 * 32 =
            // 704 and 3 * 32 = 96. It does not depend on the size of the map.
            EXPECT_EQ(PngSize(ReadBytes(folder / "level.tiles.png")), std::make_pair(704, 96));

            // The import goes into an empty folder, so the original pair cannot pass for its
            // result. The map stays where it was exported, next to its tileset picture, and is
            // named by its full path.
            TTempFolder target;
            const TRun run = Maptool(target, {"import", (folder / out).string()});
            ASSERT_EQ(run.Status, 0) << run.Err;
            EXPECT_EQ(run.Out + run.Err, "");
            // The files are compared byte for byte, so the round trip has to keep the form in
            // which the editor writes them and not just the codes.
            EXPECT_EQ(ReadPairBytes(target.Path()), original) << width << " x " << height << out;
        }
    }
}

TEST_F(MaptoolTest, ExportKeepsAnExistingMapWithoutForceAndReplacesItWithForce) {
    // The content is not a map at all, so export has to refuse because the file exists, whatever
    // it holds.
    WriteBytes(Folder / "level.tmx", "mine");
    const TRun refused = Maptool(Folder, {"export", "level.tmx"});
    EXPECT_EQ(refused.Status, 1);
    EXPECT_EQ(refused.Err, "maptool: level.tmx already exists; --force replaces it\n");
    EXPECT_EQ(ReadBytes(Folder / "level.tmx"), "mine");

    ASSERT_EQ(Maptool(Folder, {"export", "level.tmx", "--force"}).Status, 0);
    EXPECT_NE(ReadBytes(Folder / "level.tmx").find("<map"), std::string::npos);
    // A second format beside it shares the tileset picture, which is left as it is.
    EXPECT_EQ(Maptool(Folder, {"export", "level.tmj"}).Status, 0);

    // Here the picture's name is taken by a file with other content. A picture that export made
    // itself is accepted, as the step before shows, but this one must be neither replaced nor
    // used.
    WriteBytes(Folder / "other.tiles.png", "a picture of someone else's");
    const TRun picture = Maptool(Folder, {"export", "other.tmx"});
    EXPECT_EQ(picture.Status, 1);
    EXPECT_NE(picture.Err.find("other.tiles.png already exists"), std::string::npos) << picture.Err;
    // The map must not appear without its picture, so the picture has to be settled before the map
    // is written.
    EXPECT_FALSE(std::filesystem::exists(Folder / "other.tmx"));
}

// Every path argument takes a name beyond ASCII, on Windows too, where the arguments are not in
// the ANSI code page but from the wide command line: folders and files named in Cyrillic, each
// command on them in turn, and the history finding the map it kept under the folder's name.
TEST_F(MaptoolTest, NamesInCyrillicWorkForEveryPathArgument) {
    const std::filesystem::path level = Folder.Path() / PathOf("Уровень");
    std::filesystem::create_directory(level);
    WriteTestPair(level, MakeMap(7, 3, {1, 36, 37, 0, 50, 46}));
    const TPairBytes original = ReadPairBytes(level);
    const std::filesystem::path copy = Folder.Path() / PathOf("Копия 2");
    std::filesystem::create_directory(copy);
    // The copy starts as 3 x 2, different from the 7 x 3 map it will receive. The import therefore
    // visibly changes it, and the history entry can be recognised by its width of 3.
    WriteTestPair(copy, MakeMap(3, 2, {1}));
    // A state folder of its own, because the test expects exactly one kept map at the end.
    const TTempFolder state;
    // The order matters: export makes the file that import reads, and import makes the entry that
    // history lists. Out is the expected start of standard output; an empty one matches any
    // output.
    const struct {
        std::vector<std::string> Args;
        const char* Out;
    } steps[] = {
        {{"--dir", "Уровень", "info"}, "size: 7 x 3 cells"},
        {{"render", "Уровень/Карта.png", "--dir", "Уровень"}, ""},
        {{"export", "Уровень/Карта.tmx", "--dir", "Уровень"}, ""},
        {{"import", "Уровень/Карта.tmx", "--dir", "Копия 2"}, ""},
        {{"history", "--json", "--dir", "Копия 2"}, "["},
    };
    std::string history;
    for (const auto& step : steps) {
        const TRun run = Maptool(Folder, step.Args, state.Path());
        ASSERT_EQ(run.Status, 0) << step.Args[0] << ": " << run.Err;
        EXPECT_EQ(run.Err, "") << step.Args[0];
        EXPECT_EQ(run.Out.rfind(step.Out, 0), 0u) << step.Args[0] << ": " << run.Out;
        // Overwritten at each step, so after the loop it holds the output of the last one, the
        // JSON list.
        history = run.Out;
    }
    EXPECT_EQ(PngSize(ReadBytes(level / PathOf("Карта.png"))), std::make_pair(7 * 32, 3 * 32));
    // The map refers to its picture by the bare file name, without the folder, so the two can be
    // moved together.
    EXPECT_NE(ReadBytes(level / PathOf("Карта.tmx")).find(R"(source="Карта.tiles.png")"),
              std::string::npos);
    EXPECT_EQ(PngSize(ReadBytes(level / PathOf("Карта.tiles.png"))), std::make_pair(704, 96));
    EXPECT_EQ(ReadPairBytes(copy), original) << "the import gave the same pair";
    // The import kept the pair it replaced, under the folder's name in UTF-8.
    const nlohmann::json kept = nlohmann::json::parse(history);
    ASSERT_EQ(kept.size(), 1u) << history;
    // The history stores the resolved path. The temporary folder may be reached through a link, so
    // the expected path is resolved as well.
    EXPECT_EQ(kept[0]["folder"], PathText(std::filesystem::canonical(copy)));
    EXPECT_EQ(kept[0]["width"], 3);
}

TEST_F(MaptoolTest, ExportRefusesACodeAbove66NamingTheFirstCell) {
    std::vector<std::uint16_t> codes(21, 1);
    codes[9] = 67; // cell (3, 2) of a 7-column map
    // Index 16 is cell (3, 3), since 16 = 2 * 7 + 2. It comes after cell (3, 2) but holds the
    // higher code, so the message has to name the first cell and not the greatest code.
    codes[16] = 300;
    WriteTestPair(Folder.Path(), MakeMap(7, 3, codes));
    const TRun run = Maptool(Folder, {"export", "level.tmx"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "maptool: cannot export: cell (3, 2) holds code 67, which a Tiled map "
                       "cannot hold (codes 0..66 only)\n");
    // Neither the map nor its picture may exist, so the codes have to be checked before the first
    // file is written.
    EXPECT_FALSE(std::filesystem::exists(Folder / "level.tmx"));
    EXPECT_FALSE(std::filesystem::exists(Folder / "level.tiles.png"));
}

// ---------------------------------------------------------------------------------------------
// Import: every accepted form, and every refusal with its message and the pair untouched

struct TImportCase {
    const char* Name;
    // The extension decides how the text is read: .tmx as XML, .tmj and .json as JSON. It is also
    // the name the message has to begin with.
    const char* File;
    // Empty means that no file is written, which is how the missing file is tested.
    std::string Text;
    const char* Message; // nullptr: imported, giving SmallCodes
};

class MaptoolImportTest : public MaptoolTest, public ::testing::WithParamInterface<TImportCase> {};

// One body serves accepted and refused files, and Message decides which: null expects the pair of
// SmallCodes, any other value a refusal with the old pair unchanged.
TEST_P(MaptoolImportTest, ImportsOrRefusesWithOneLineLeavingThePair) {
    const TImportCase& c = GetParam();
    if (!c.Text.empty()) {
        WriteBytes(Folder / c.File, c.Text);
    }
    // The external tilesets are laid out for every case, so a map only has to refer to them. One
    // lies beside the map and one in a subfolder, as both places are allowed.
    WriteBytes(Folder / "ok.tsx", R"(<?xml version="1.0"?><tileset name="mapedit" )"
                                  R"(tilewidth="32" tileheight="32" tilecount="66"/>)");
    std::filesystem::create_directories(Folder / "sets");
    WriteBytes(Folder / "sets" / "ok.tsj", R"({"name":"mapedit","tilewidth":32,"tileheight":32})");
    const TPairBytes before = ReadPairBytes(Folder.Path());
    const TRun run = Maptool(Folder, {"import", c.File});
    EXPECT_EQ(run.Out, "");
    if (!c.Message) {
        // An assertion that ends the test here, since comparing the pairs would tell nothing after
        // a failed import.
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Err, "");
        TTempFolder expected;
        // The expected pair comes from the same helper as the fixture's, at 3 x 2 instead of 7 x
        // 3, so a leftover of the old pair shows up as a difference.
        WriteTestPair(expected.Path(), MakeMap(3, 2, SmallCodes));
        EXPECT_EQ(ReadPairBytes(Folder.Path()), ReadPairBytes(expected.Path()));
        return;
    }
    EXPECT_EQ(run.Status, 1);
    // The whole line is compared. Some of the texts come from the XML and JSON libraries, so an
    // update of either can change the expected messages without any change in maptool.
    EXPECT_EQ(run.Err, "maptool: " + std::string(c.File) + ": " + c.Message + "\n");
    EXPECT_EQ(ReadPairBytes(Folder.Path()), before);
}

// The tile size a tileset needs in order to be accepted, shared by the cases that write out more
// than one tileset.
const std::string Tileset32 = R"(tilewidth="32" tileheight="32")";

// "mapedit" with firstgid 11, after a tileset of ten tiles.
TTmx AfterAnotherTileset() {
    TTmx tmx;
    tmx.Tilesets = R"(<tileset firstgid="1" name="other" )" + Tileset32 +
                   R"( tilecount="10"/><tileset firstgid="11" name="mapedit" )" + Tileset32 + "/>";
    // A code is the tile number minus firstgid plus 1: 11 gives 1, 76 gives 66 and 57 gives 47.
    // The 0 is not shifted, as it means an empty cell in any tileset. The result is SmallCodes
    // again.
    tmx.Data = R"(<data encoding="csv">11,12,13,76,0,57</data>)";
    return tmx;
}

// The same six cells in each form that import reads, so all of them have to end in the pair of
// SmallCodes. In Tiled's base64 forms a tile takes four bytes, so the data has to unpack to 6 * 4
// = 24 bytes. A new format belongs here with a null message.
INSTANTIATE_TEST_SUITE_P(
    Accepted, MaptoolImportTest,
    ::testing::Values(
        TImportCase{"Csv", "m.tmx", TTmx().Text(), nullptr},
        TImportCase{"Base64", "m.tmx",
                    WithData(Base64Data("", "AQAAAAIAAAADAAAAQgAAAAAAAAAvAAAA")).Text(), nullptr},
        TImportCase{"Zlib", "m.tmx",
                    WithData(Base64Data("zlib", "eJxjZGBgYAJiZiB2YoAAfSAGAARcAHg=")).Text(),
                    nullptr},
        TImportCase{
            "Gzip", "m.tmx",
            WithData(Base64Data("gzip", "H4sIAAAAAAACA2NkYGBgAmJmIHZigAB9IAYAfvvr5RgAAAA=")).Text(),
            nullptr},
        TImportCase{
            "Zstd", "m.tmx",
            WithData(Base64Data("zstd", "KLUv/QRYwQAAAQAAAAIAAAADAAAAQgAAAAAAAAAvAAAARTHoRg=="))
                .Text(),
            nullptr},
        TImportCase{"ExternalTsx", "m.tmx",
                    WithTilesets(R"(<tileset firstgid="1" source="ok.tsx"/>)").Text(), nullptr},
        TImportCase{"MapeditAfterAnotherTileset", "m.tmx", AfterAnotherTileset().Text(), nullptr},
        TImportCase{"Json", "m.tmj", SmallJson(R"("data":[1,2,3,66,0,47])"), nullptr},
        TImportCase{"JsonDotJson", "m.json", SmallJson(R"("data":[1,2,3,66,0,47])"), nullptr},
        TImportCase{
            "JsonZlib", "m.tmj",
            SmallJson(
                R"("encoding":"base64","compression":"zlib","data":"eJxjZGBgYAJiZiB2YoAAfSAGAARcAHg=")"),
            nullptr},
        TImportCase{
            "JsonExternalTsj", "m.tmj",
            SmallJson(R"("data":[1,2,3,66,0,47])", R"({"firstgid":1,"source":"sets/ok.tsj"})"),
            nullptr}),
    [](const auto& info) { return std::string(info.param.Name); });

// Most cases change one thing in a good map. In Flipped, 2147483695 is 2^31 + 47: tile 47 with
// Tiled's topmost flip bit set. In TileBeyond66, number 67 minus firstgid 1 is index 66, one past
// the last. In ForeignTileset "terrain" begins at 3, so the third cell is the first one it owns.
// JsonWidthText replaces the nine characters "width":3, whose first match is the map's width and
// not the layer's; the offset found in SmallJson("") holds because the text before the layer data
// is the same.
INSTANTIATE_TEST_SUITE_P(
    Refused, MaptoolImportTest,
    ::testing::Values(
        TImportCase{"Missing", "none.tmx", "", "File not found"},
        TImportCase{"NotXml", "m.tmx", "<map",
                    "the file is not valid XML: Error parsing start element tag at byte 3"},
        TImportCase{"NoMap", "m.tmx", "<tileset/>", "the file has no <map> element"},
        TImportCase{
            "Isometric", "m.tmx",
            WithMap(
                R"(orientation="isometric" width="3" height="2" tilewidth="32" tileheight="32")")
                .Text(),
            "the map is \"isometric\", not orthogonal"},
        TImportCase{
            "Infinite", "m.tmx",
            WithMap(
                R"(orientation="orthogonal" width="3" height="2" tilewidth="32" tileheight="32" infinite="1")")
                .Text(),
            "the map is infinite; make it a fixed size in Tiled's map properties"},
        TImportCase{
            "SmallCells", "m.tmx",
            WithMap(
                R"(orientation="orthogonal" width="3" height="2" tilewidth="16" tileheight="16")")
                .Text(),
            "the map's cells are 16 x 16 pixels, not 32 x 32"},
        TImportCase{
            "TooWide", "m.tmx",
            WithMap(
                R"(orientation="orthogonal" width="129" height="2" tilewidth="32" tileheight="32")")
                .Text(),
            "the map is 129 x 2 cells; the editor takes 1..128 x 1..80"},
        TImportCase{
            "NoRows", "m.tmx",
            WithMap(
                R"(orientation="orthogonal" width="3" height="0" tilewidth="32" tileheight="32")")
                .Text(),
            "the map is 3 x 0 cells; the editor takes 1..128 x 1..80"},
        TImportCase{
            "SizeNotANumber", "m.tmx",
            WithMap(
                R"(orientation="orthogonal" width="3x" height="2" tilewidth="32" tileheight="32")")
                .Text(),
            "the map's width is \"3x\", not a whole number"},
        TImportCase{
            "TwoTileLayers", "m.tmx",
            WithLayers(
                R"(<layer id="2" name="B" width="3" height="2"><data encoding="csv">0,0,0,0,0,0</data></layer>)")
                .Text(),
            "the map has 2 tile layers; exactly one can be imported"},
        TImportCase{
            "ObjectLayer", "m.tmx", WithLayers(R"(<objectgroup id="2" name="Notes"/>)").Text(),
            "the map has a layer \"Notes\" that is not a tile layer; keep only the tile layer"},
        TImportCase{"ForeignTileset", "m.tmx",
                    WithTilesets(R"(<tileset firstgid="1" name="mapedit" )" + Tileset32 +
                                 R"(/><tileset firstgid="3" name="terrain" )" + Tileset32 + "/>")
                        .Text(),
                    "cell (3, 1) holds a tile of tileset \"terrain\"; only tiles of \"mapedit\" "
                    "can be imported"},
        TImportCase{"NoTileset", "m.tmx", WithTilesets("").Text(),
                    "cell (1, 1) holds tile 1, which no tileset has"},
        TImportCase{"Flipped", "m.tmx",
                    WithData(R"(<data encoding="csv">1,2,3,66,0,2147483695</data>)").Text(),
                    "cell (3, 2) is flipped or rotated; the editor has no such tiles"},
        TImportCase{"TileBeyond66", "m.tmx",
                    WithData(R"(<data encoding="csv">1,2,3,67,0,47</data>)").Text(),
                    "cell (1, 2) holds tile 66 of \"mapedit\", which has tiles 0..65 only"},
        TImportCase{"TooFewTiles", "m.tmx",
                    WithData(R"(<data encoding="csv">1,2,3,66,0</data>)").Text(),
                    "layer \"Map0\" holds 5 tiles; a 3 x 2 map needs 6"},
        TImportCase{"CsvJunk", "m.tmx",
                    WithData(R"(<data encoding="csv">1,2,x,66,0,47</data>)").Text(),
                    "layer \"Map0\": the CSV data holds \"x,66,0,47\" where a tile id belongs"},
        TImportCase{"XmlTiles", "m.tmx", WithData(R"(<data><tile gid="1"/></data>)").Text(),
                    "layer \"Map0\" is stored as XML tiles; choose CSV or Base64 as the layer "
                    "format in Tiled"},
        TImportCase{"BrokenBase64", "m.tmx", WithData(Base64Data("", "AQAA*AAA")).Text(),
                    "layer \"Map0\": the base64 data is broken"},
        TImportCase{"BrokenZlib", "m.tmx", WithData(Base64Data("zlib", "AQAAAAIAAAAD")).Text(),
                    "layer \"Map0\": the zlib data does not unpack"},
        TImportCase{
            "ZstdOneTileTooMany", "m.tmx",
            WithData(Base64Data("zstd", "KLUv/QRY4QAAAQAAAAIAAAADAAAAQgAAAAAAAAAvAAAAAQAAAOFCDFQ="))
                .Text(),
            "layer \"Map0\" holds more tiles than the map has cells"},
        TImportCase{"ZlibOneTileTooMany", "m.tmx",
                    WithData(Base64Data("zlib", "eJxjZGBgYAJiZiB2YoAAfSBmBGIABkAAeQ==")).Text(),
                    "layer \"Map0\" holds more tiles than the map has cells"},
        TImportCase{
            "Lz4", "m.tmx", WithData(Base64Data("lz4", "AAAA")).Text(),
            "layer \"Map0\": compression \"lz4\" is not supported (none, zlib, gzip or zstd)"},
        TImportCase{"TilesetOutsideTheFolder", "m.tmx",
                    WithTilesets(R"(<tileset firstgid="1" source="../ok.tsx"/>)").Text(),
                    "tileset \"../ok.tsx\" lies outside the map's folder"},
        TImportCase{"TilesetAbsolute", "m.tmx",
                    WithTilesets(R"(<tileset firstgid="1" source="/etc/passwd"/>)").Text(),
                    "tileset source \"/etc/passwd\" is not a path relative to the map"},
        TImportCase{"TilesetMissing", "m.tmx",
                    WithTilesets(R"(<tileset firstgid="1" source="gone.tsx"/>)").Text(),
                    "tileset \"gone.tsx\": File not found"},
        TImportCase{
            "NotJson", "m.tmj", "{\"width\":",
            "the file is not valid JSON: parse error at line 1, column 10: syntax error while "
            "parsing value - unexpected end of input; expected '[', '{', or a literal"},
        TImportCase{"JsonDataNotAList", "m.tmj", SmallJson(R"("data":"1,2,3")"),
                    "layer \"Map0\"'s data is not a list of tile ids"},
        TImportCase{"JsonNegativeTile", "m.tmj", SmallJson(R"("data":[1,2,3,66,0,-1])"),
                    "layer \"Map0\"'s data holds -1 where a tile id belongs"},
        TImportCase{"JsonWidthText", "m.tmj",
                    SmallJson(R"("data":[1])")
                        .replace(SmallJson("").find("\"width\":3"), 9, "\"width\":\"3\""),
                    "the map's width is not a whole number"},
        TImportCase{
            "JsonImageLayer", "m.tmj",
            SmallJson(R"("data":[1,2,3,66,0,47]},{"type":"imagelayer","name":"Sky")"),
            "the map has a layer \"Sky\" that is not a tile layer; keep only the tile layer"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Hostile files: each refusal is one line however the file tries to break it, every number is
// judged as written, and no file makes the reader take memory out of proportion to it.

std::string JsonWithLayerData(std::size_t tiles) {
    // The list starts with one tile and the loop adds the others, so the count is exact from 1
    // upwards. The test asks for 10241, one more than the 128 * 80 = 10240 cells of the largest
    // map.
    std::string data = "\"data\":[0";
    for (std::size_t i = 1; i < tiles; ++i) {
        data += ",0";
    }
    return SmallJson(data + "]");
}

std::string TmxWithTags(std::size_t tags) {
    // The elements go in front of the closing tag, so the text stays well-formed XML and the
    // refusal has to come from their number. They are collected first and inserted in one go,
    // which avoids moving the tail of the text for each.
    std::string text = TTmx().Text();
    std::string filler;
    for (std::size_t i = 0; i < tags; ++i) {
        filler += "<a/>";
    }
    return text.insert(text.find("</map>"), filler);
}

// Line breaks and control characters have to come out escaped, so that a message stays one line
// and cannot steer a terminal. The numbers are picked to look good when cut short: 4294967328 is
// 2^32 + 32 and would pass as 32 in 32 bits, while 9223372036854775808 is 2^63, one more than a
// signed 64-bit number holds. 1e400 is beyond a double. The text of 100000 digits has to be
// shortened in the message.
INSTANTIATE_TEST_SUITE_P(
    Hostile, MaptoolImportTest,
    ::testing::Values(
        TImportCase{"CsvTokenWithNewline", "m.tmx",
                    WithData("<data encoding=\"csv\">1,2,x\ny,66,0,47</data>").Text(),
                    R"(layer "Map0": the CSV data holds "x\ny,66,0,47" where a tile id belongs)"},
        TImportCase{"TmxLayerNameWithEscapeCodes", "m.tmx",
                    [] {
                        // Two tiles for six cells force a message that names the layer. The quoted
                        // name "Map0" is then replaced by character references, which the XML
                        // parser turns into real control characters, a backslash and a quote; the
                        // message has to escape each of them.
                        std::string text = WithData(R"(<data encoding="csv">1,2</data>)").Text();
                        return text.replace(text.find("\"Map0\""), 6,
                                            "\"Map0&#10;&#27;[2J&#155;\\&quot;\"");
                    }(),
                    R"(layer "Map0\n\x1b[2J\u009b\\\"" holds 2 tiles; a 3 x 2 map needs 6)"},
        TImportCase{
            "JsonLayerNameWithEscapeCodes", "m.tmj",
            SmallJson(
                R"("data":[1,2,3,66,0,47]},{"type":"imagelayer","name":"Sky\r\n\u001b[31m\u0085")"),
            R"(the map has a layer "Sky\r\n\x1b[31m\u0085" that is not a tile layer; )"
            "keep only the tile layer"},
        TImportCase{"JsonNotUtf8", "m.tmj", "{\"type\":\"map\xff\x1b\"}",
                    "the file is not valid JSON: parse error at line 1, column 13: syntax error "
                    "while parsing value - invalid string: ill-formed UTF-8 byte; last read: "
                    "'\"map\\xff'"},
        TImportCase{"TileWidthBeyond32Bits", "m.tmx",
                    WithTilesets(R"(<tileset firstgid="1" name="mapedit" tilewidth="4294967328" )"
                                 R"(tileheight="32"/>)")
                        .Text(),
                    "the tiles of \"mapedit\" are 4294967328 x 32 pixels, not 32 x 32"},
        TImportCase{"TmxWidthBeyond64Bits", "m.tmx",
                    WithMap(R"(orientation="orthogonal" width="9223372036854775808" height="2" )"
                            R"(tilewidth="32" tileheight="32")")
                        .Text(),
                    "the map's width is \"9223372036854775808\", which is out of range"},
        TImportCase{
            "JsonWidthTwoToThe63", "m.tmj",
            SmallJson(R"("data":[1])")
                .replace(SmallJson("").find("\"width\":3"), 9, "\"width\":9223372036854775808"),
            "the map's width is 9223372036854775808, which is out of range"},
        TImportCase{"JsonNumberBeyondADouble", "m.tmj",
                    SmallJson(R"("data":[1])")
                        .replace(SmallJson("").find("\"width\":3"), 9, "\"width\":1e400"),
                    "the file holds the number 1e400, which is out of range"},
        TImportCase{"JsonTileIdAsLongText", "m.tmj",
                    SmallJson("\"data\":[1,2,3,66,0,\"" + std::string(100000, '7') + "\"]"),
                    "layer \"Map0\"'s data holds \"777777777777\" where a tile id belongs"},
        TImportCase{"JsonLayerOfMoreTilesThanTheLargestMap", "m.tmj", JsonWithLayerData(10241),
                    "a layer holds more than 10240 tiles, the cells of the largest map"},
        TImportCase{"TmxOfTinyElements", "m.tmx", TmxWithTags(70000),
                    "the file holds more than 65536 XML tags; no map of the editor's size has "
                    "so many"}),
    [](const auto& info) { return std::string(info.param.Name); });

// ulimit, a FIFO: Linux only.
#ifndef _WIN32
// 16 MiB is read, one byte more is refused before it is read; files of tiny elements just under
// the bound are refused within a small multiple of their size (the whole document as a tree took
// 430-500 MB for 15 MB).
TEST_F(MaptoolTest, ImportBoundsTheFileAndTheMemoryItTakes) {
    std::string json = SmallJson(R"("data":[1,2,3,66,0,47])");
    // White space may follow a JSON value, so padding with spaces gives exactly 16 MiB, 16777216
    // bytes, while the map in it stays as it was.
    json.resize(16u << 20, ' ');
    WriteBytes(Folder / "full.tmj", json);
    const TRun read = Maptool(Folder, {"import", "full.tmj"});
    EXPECT_EQ(read.Status, 0) << read.Err;

    // Taken only now, because the import above succeeded and replaced the fixture's pair.
    const TPairBytes before = ReadPairBytes(Folder.Path());
    json.push_back(' ');
    WriteBytes(Folder / "over.tmj", json);
    const TRun over = Maptool(Folder, {"import", "over.tmj"});
    EXPECT_EQ(over.Status, 1);
    EXPECT_EQ(over.Err, "maptool: over.tmj: file too large (more than 16 MB)\n");
    EXPECT_EQ(ReadPairBytes(Folder.Path()), before);

#if defined(__SANITIZE_ADDRESS__)
    // The skip leaves the test at this point; the checks of the file size above have run by then.
    GTEST_SKIP() << "an address-space limit and AddressSanitizer's shadow memory do not mix";
#endif
    // An array of empty objects is valid JSON, so the refusal has to be for the outermost value
    // not being an object. At three bytes an element, a tree of all of them would take many times
    // the file's size.
    std::string objects = "[{}";
    while (objects.size() < 15'000'000) {
        objects += ",{}";
    }
    // Four bytes a tag make about 3.75 million tags, far beyond the 65536 allowed, while the file
    // stays below the 16 MiB at which its size alone would get it refused.
    std::string tags = "<map>";
    while (tags.size() < 15'000'000) {
        tags += "<a/>";
    }
    WriteBytes(Folder / "objects.tmj", objects + "]");
    WriteBytes(Folder / "tags.tmx", tags + "</map>");
    // The shell takes MaptoolPath as $0 and the remaining arguments as $@. exec puts maptool in
    // the shell's place, so the limit applies to it and its status comes back directly. ulimit -v
    // counts in KiB: 131072 are 128 MiB.
    for (const auto& [file, message] :
         {std::pair<std::string, std::string>{"objects.tmj", "the file is not a JSON object"},
          {"tags.tmx",
           "the file holds more than 65536 XML tags; no map of the editor's size has so many"}}) {
        // 128 MB of address space: the program's own share and a few times 15 MB.
        const TRun run = RunProgram({"/bin/sh", "-c", "ulimit -v 131072 && exec \"$0\" \"$@\"",
                                     MaptoolPath, "import", file},
                                    Folder.Path(), {{"XDG_STATE_HOME", SharedStateHome().Path()}});
        EXPECT_EQ(run.Status, 1) << file;
        // The exact line matters under the limit: running out of memory would not produce it, so
        // it shows that the bound was noticed early enough.
        EXPECT_EQ(run.Err, "maptool: " + file + ": " + message + "\n");
    }
}

TEST_F(MaptoolTest, ImportRefusesAFifoAtOnceAndAFolderThatCannotTakeThePair) {
    // Nobody writes to this pipe, so an ordinary blocking open for reading would wait forever. The
    // refusal can come at once only if the kind of file is found out without such an open.
    ASSERT_EQ(::mkfifo((Folder / "pipe.tmx").c_str(), 0600), 0);
    const TRun fifo = Maptool(Folder, {"import", "pipe.tmx"});
    EXPECT_EQ(fifo.Status, 1);
    EXPECT_EQ(fifo.Err, "maptool: pipe.tmx: not a regular file\n");

    // The map itself is a good one, so what fails in the next run is the target folder. The
    // message has to name that folder and not the map.
    WriteBytes(Folder / "m.tmx", TTmx().Text());
    const TRun missing = Maptool(Folder, {"import", "m.tmx", "--dir", "no/such/folder"});
    EXPECT_EQ(missing.Status, 1);
    EXPECT_EQ(missing.Err, "maptool: cannot write the map in no/such/folder: Invalid filename\n");
}

#endif

// ---------------------------------------------------------------------------------------------
// Info

TEST_F(MaptoolTest, InfoReportsObjectsUnknownCodesAndPlayerStarts) {
    // The 15 codes fill the 5 x 3 cells row by row: index 4, code 50, is cell (5, 1), and index
    // 14, code 300, is cell (5, 3).
    WriteTestPair(Folder.Path(), MakeMap(5, 3, {1, 1, 36, 0, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 300}));
    const TRun text = Maptool(Folder, {"info"});
    ASSERT_EQ(text.Status, 0) << text.Err;
    // The whole report is compared, spacing included. The five occupied cells are the two bricks,
    // the player and the two codes without an object, so an unknown code counts as occupied
    // although it names nothing.
    EXPECT_EQ(text.Out, "size: 5 x 3 cells, 5 of 15 occupied\n"
                        "objects:\n"
                        "       2  bricks (code 1)\n"
                        "       1  player I (code 36)\n"
                        "codes without an object:\n"
                        "  code 50 in 1 cell: (5, 1)\n"
                        "  code 300 in 1 cell: (5, 3)\n"
                        "notes:\n"
                        "  no player II start\n");

    // The same folder, this time named with --dir and a full path, to cover both ways of choosing
    // it.
    const TRun json = Maptool(Folder, {"info", "--json", "--dir", Folder.Path().string()});
    ASSERT_EQ(json.Status, 0) << json.Err;
    const nlohmann::json report = nlohmann::json::parse(json.Out);
    EXPECT_EQ(report["width"], 5);
    EXPECT_EQ(report["objects"][1]["name"], "player I");
    // The lists count from 0, so [1] is the second code, 300. The cells inside are column and row
    // counted from 1, as in the text report.
    EXPECT_EQ(report["codes_without_object"][1]["cells"], nlohmann::json::parse("[[5,3]]"));
    EXPECT_EQ(report["notes"], nlohmann::json::parse(R"(["no player II start"])"));
}

TEST_F(MaptoolTest, InfoFailsOnlyWhenThePairCannotBeRead) {
    // Just the size file is replaced, by a size with a zero in it. Unknown codes and missing
    // players are mere remarks in the report; a size like this leaves no map to report on.
    WriteBytes(Folder / "Map0.inf", "0\r\n20\r\n");
    const TRun run = Maptool(Folder, {"info"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "maptool: cannot read the map in the current folder: Invalid map size\n");
}

// ---------------------------------------------------------------------------------------------
// History and restore

// What import replaces is listed newest first and comes back with restore, which says what it
// wrote where and keeps in turn what it replaces.
TEST_F(MaptoolTest, HistoryListsWhatWasReplacedAndRestoreBringsItBack) {
    const TTempFolder state;
    // An empty history is a success and not a failure. In JSON it is an empty list, so a script
    // needs no special case for it.
    const TRun empty = Maptool(Folder, {"history"}, state.Path());
    EXPECT_EQ(empty.Status, 0);
    EXPECT_NE(empty.Out.find("no maps kept yet"), std::string::npos) << empty.Out;
    EXPECT_EQ(Maptool(Folder, {"history", "--json"}, state.Path()).Out, "[]\n");

    const TPairBytes first = ReadPairBytes(Folder.Path());
    // Export changes no pair and so keeps nothing: the list further down has a single entry, the
    // one made by import.
    ASSERT_EQ(Maptool(Folder, {"export", "first.tmx"}, state.Path()).Status, 0);
    // Written by the test directly and not by maptool, so the fixture's pair is replaced without
    // an entry in the history.
    WriteTestPair(Folder.Path(), MakeMap(3, 2, {5, 0, 0, 0, 0, 300}));
    const TPairBytes second = ReadPairBytes(Folder.Path());
    const TRun import = Maptool(Folder, {"import", "first.tmx"}, state.Path());
    ASSERT_EQ(import.Status, 0) << import.Err;
    EXPECT_EQ(import.Err, "");
    EXPECT_EQ(ReadPairBytes(Folder.Path()), first);

    // The history gives resolved paths, so the expected one is resolved too, in case the temporary
    // folder is reached through a link.
    const std::string here = std::filesystem::canonical(Folder.Path()).string();
    const TRun listed = Maptool(Folder, {"history", "--json"}, state.Path());
    ASSERT_EQ(listed.Status, 0) << listed.Err;
    const nlohmann::json list = nlohmann::json::parse(listed.Out);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["id"], 1);
    EXPECT_EQ(list[0]["reason"], "overwritten");
    EXPECT_EQ(list[0]["width"], 3);
    EXPECT_EQ(list[0]["height"], 2);
    // Two occupied cells, codes 5 and 300. The count takes in a code without an object, here 300.
    EXPECT_EQ(list[0]["objects"], 2);
    EXPECT_EQ(list[0]["folder"], here);
    // An intact snapshot has null here, which is what the comparison with nullptr asks for.
    EXPECT_EQ(list[0]["damaged"], nullptr);
    const TRun text = Maptool(Folder, {"history"}, state.Path());
    EXPECT_EQ(text.Out.substr(0, 4), "id  ") << text.Out;
    // The leading line break ties the match to the start of a row, so the 1 is the id and not a
    // digit from another column.
    EXPECT_NE(text.Out.find("\n 1  "), std::string::npos) << text.Out;
    EXPECT_NE(text.Out.find("overwritten  3x2"), std::string::npos) << text.Out;

    const TRun restored = Maptool(Folder, {"restore", "1"}, state.Path());
    EXPECT_EQ(restored.Status, 0) << restored.Err;
    EXPECT_EQ(restored.Err, "");
    // The 30 characters end with the "20" that starts the time stamp; what follows changes from
    // run to run and cannot be compared.
    EXPECT_EQ(restored.Out.substr(0, 30), "restored map 1 (overwritten 20") << restored.Out;
    EXPECT_NE(restored.Out.find(", 3x2, 2 objects, from " + here +
                                ") as Map0.inf and Map0.nlr in " + here + "\n"),
              std::string::npos)
        << restored.Out;
    // The pair is back byte for byte, including code 300, which export would have refused.
    EXPECT_EQ(ReadPairBytes(Folder.Path()), second);
    const nlohmann::json after =
        nlohmann::json::parse(Maptool(Folder, {"history", "--json"}, state.Path()).Out);
    // Restore keeps what it replaces before writing, so it can be undone in turn, and the entry it
    // restored from stays in the list. The 7 x 3 pair becomes id 2.
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0]["id"], 2);
    EXPECT_EQ(after[0]["width"], 7) << "the pair restore replaced, newest";
    EXPECT_EQ(after[1]["id"], 1) << "ids stay";

    // 3 would be the next id to be given out, so this is the nearest one that does not exist. The
    // pair must stay as the last restore left it.
    const TRun missing = Maptool(Folder, {"restore", "3"}, state.Path());
    EXPECT_EQ(missing.Status, 1);
    EXPECT_EQ(missing.Err, "maptool: no map with id 3 in the history\n");
    EXPECT_EQ(ReadPairBytes(Folder.Path()), second);
}

// The pair's bytes for a map, as the editor writes them.
TPairBytes PairOf(const TMapData& map) {
    // The type of the grid carries no size from the map, so the grid is made on the heap and the
    // loops fill just the Width x Height cells in use.
    const auto grid = std::make_unique<TMapGrid<std::uint16_t>>();
    // Columns and rows count from 1 and include the last one, and both the grid and the map take
    // the column first.
    for (int r = 1; r <= map.Height; ++r) {
        for (int c = 1; c <= map.Width; ++c) {
            (*grid)(c, r) = map.Code(c, r);
        }
    }
    return {EncodeMapInf(map.Width, map.Height), EncodeMapNlr({map.Width, map.Height, *grid})};
}

// Each folder sees its own maps and ids, which stay while others are kept; a map kept for
// another folder is restored only when asked for by name.
TEST_F(MaptoolTest, HistoryShowsTheFoldersMapsAndRestoreTakesAnotherFoldersOnlyWhenAsked) {
    const TTempFolder state;
    const TTempFolder other;
    // This is the folder maptool itself uses below XDG_STATE_HOME, so the test can put snapshots
    // there directly. If the program's place for the history changes, this path has to follow.
    THistory history(state / "mapedit/history");
    // Sizes and codes differ between the two maps and from the fixture's 7 x 3, so a restored pair
    // shows which one it was.
    const TPairBytes mine = PairOf(MakeMap(4, 2, {1, 2}));
    const TPairBytes theirs = PairOf(MakeMap(5, 3, {3}));
    // Ids are given out across the whole history and not per folder: this map gets 1 and the other
    // folder's map gets 2.
    ASSERT_TRUE(
        history.TakeSnapshotOfPair(TSnapshotReason::Autosave, Folder.Path(), mine.Inf, mine.Nlr)
            ->Stored);
    ASSERT_TRUE(
        history.TakeSnapshotOfPair(TSnapshotReason::Autosave, other.Path(), theirs.Inf, theirs.Nlr)
            ->Stored);
    // Runs history in the given folder and returns the ids in the order listed, newest first. args
    // is a copy, so the command and --json can be added around the caller's options.
    const auto ids = [&](const TTempFolder& in, std::vector<std::string> args) {
        args.insert(args.begin(), "history");
        args.push_back("--json");
        std::vector<int> listed;
        for (const auto& entry : nlohmann::json::parse(Maptool(in, args, state.Path()).Out)) {
            listed.push_back(entry["id"].get<int>());
        }
        return listed;
    };
    EXPECT_EQ(ids(Folder, {}), std::vector<int>{1});
    EXPECT_EQ(ids(other, {}), std::vector<int>{2});
    // The additional parentheses keep the comma in the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(ids(Folder, {"--all"}), (std::vector<int>{2, 1}));
    EXPECT_EQ(ids(Folder, {"--dir", other.Path().string()}), std::vector<int>{2});

    const TPairBytes before = ReadPairBytes(Folder.Path());
    const TRun refused = Maptool(Folder, {"restore", "2"}, state.Path());
    EXPECT_EQ(refused.Status, 1);
    EXPECT_EQ(refused.Out, "");
    EXPECT_EQ(refused.Err, "maptool: map 2 was kept for " +
                               std::filesystem::canonical(other.Path()).string() + ", not for " +
                               std::filesystem::canonical(Folder.Path()).string() +
                               " (--from-other-folder restores it here)\n");
    EXPECT_EQ(ReadPairBytes(Folder.Path()), before);

    // Another editor's autosave meanwhile moves no id: 1 is still this folder's map.
    ASSERT_TRUE(history
                    .TakeSnapshotOfPair(TSnapshotReason::Autosave, other.Path(), EncodeMapInf(5, 3),
                                        EncodeMapNlr({5, 3, {}}))
                    ->Stored);
    // The other folder's second map has taken id 3 by now. Were ids positions in the list, 1 would
    // have come to mean another map.
    const TRun restored = Maptool(Folder, {"restore", "1"}, state.Path());
    ASSERT_EQ(restored.Status, 0) << restored.Err;
    EXPECT_NE(restored.Out.find("(autosave "), std::string::npos) << restored.Out;
    EXPECT_EQ(ReadPairBytes(Folder.Path()), mine);

    // Id 3 is the empty 5 x 3 map kept for the other folder, hence the 0 objects. The pair before
    // it was 4 x 2, so the size file alone shows that it was replaced.
    const TRun asked = Maptool(Folder, {"restore", "3", "--from-other-folder"}, state.Path());
    ASSERT_EQ(asked.Status, 0) << asked.Err;
    EXPECT_NE(
        asked.Out.find("5x3, 0 objects, from " + std::filesystem::canonical(other.Path()).string()),
        std::string::npos)
        << asked.Out;
    EXPECT_EQ(ReadPairBytes(Folder.Path()).Inf, EncodeMapInf(5, 3));
}

// Folder names with line breaks and escape codes, modes and links: Linux's.
#ifndef _WIN32
// What a history folder may hold (a damaged snapshot, a file of someone else's, a half pair,
// folder names no terminal or JSON takes as they are) is listed for what it is; a history
// folder others could write is refused.
struct THistoryCase {
    const char* Name;
    // Makes the case in the history folder for the level folder; returns maptool's arguments.
    std::vector<std::string> (*Prepare)(const std::filesystem::path& history,
                                        const std::filesystem::path& level);
    // The expected exit status; it also decides which stream Expected is looked for in.
    int Status;
    std::vector<std::string> Expected; // in standard output, or standard error on a failure
    // Searched for in both streams; an empty string turns the check off, since it would be found
    // in any text.
    std::string Absent;                // in neither
};

// Puts one map into the history with the reason Discarded. ASSERT_TRUE needs a function without a
// result, which is why this helper returns nothing and the cases that return arguments use
// EXPECT_TRUE.
void KeepMap(const std::filesystem::path& history, const std::filesystem::path& level,
             std::uint16_t code) {
    const TPairBytes pair = PairOf(MakeMap(3, 2, {code}));
    ASSERT_TRUE(THistory(history)
                    .TakeSnapshotOfPair(TSnapshotReason::Discarded, level, pair.Inf, pair.Nlr)
                    ->Stored);
}

// Returns the first name with the given start, or an empty string if there is none. Folders are
// listed in no fixed order, so the start has to fit one file alone, such as a complete id with its
// dash.
std::string OnlyFileIn(const std::filesystem::path& folder, std::string_view start) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(start)) {
            return entry.path().filename().string();
        }
    }
    return {};
}

class MaptoolHistoryFolderTest : public MaptoolTest,
                                 public ::testing::WithParamInterface<THistoryCase> {};

TEST_P(MaptoolHistoryFolderTest, ListsWhatItHoldsOrRefusesIt) {
    const TTempFolder state;
    // Not created here: Prepare makes it in the state its case needs, and the link case can do so
    // only while the name is still free.
    const std::filesystem::path history = state / "mapedit/history";
    const std::vector<std::string> args = GetParam().Prepare(history, Folder.Path());
    const TRun run = Maptool(Folder, args, state.Path());
    ASSERT_EQ(run.Status, GetParam().Status) << run.Out << run.Err;
    const std::string& shown = run.Status == 0 ? run.Out : run.Err;
    for (const std::string& expected : GetParam().Expected) {
        EXPECT_NE(shown.find(expected), std::string::npos) << expected << " in\n" << shown;
    }
    // Both streams are searched, so a raw escape code is noticed wherever it comes out.
    if (!GetParam().Absent.empty()) {
        EXPECT_EQ((run.Out + run.Err).find(GetParam().Absent), std::string::npos) << shown;
    }
    if (run.Status != 0) {
        EXPECT_EQ(run.Out, "");
        // A refusal has to stay one line even where a path or name in it could contain line
        // breaks.
        EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
    } else if (std::find(args.begin(), args.end(), "--json") != args.end()) {
        // accept tests the syntax without throwing, so output that is not JSON fails the test with
        // its text instead of ending it by an exception.
        EXPECT_TRUE(nlohmann::json::accept(run.Out)) << run.Out;
    }
}

// The Prepare lambdas are stored as plain function pointers, so they can capture nothing; whatever
// a case needs has to come from the two paths.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaptoolHistoryFolderTest,
    ::testing::Values(
        THistoryCase{
            "DamagedSnapshotKeepsItsIdAndTheOthersTheirs",
            [](const auto& history, const auto& level) {
                KeepMap(history, level, 1);
                KeepMap(history, level, 2);
                // A snapshot's file name starts with its id, padded with zeros to ten digits, and
                // a dash.
                const std::filesystem::path first = history / OnlyFileIn(history, "0000000001-");
                std::string bytes = ReadBytes(first);
                // Flipping one bit keeps the length and the rest of the file, so only the checksum
                // can tell that it is damaged. The entry has to stay listed under id 1.
                bytes.back() ^= 1;
                WriteBytes(first, bytes);
                return std::vector<std::string>{"history"};
            },
            0,
            {"\n 2  ", "discarded    3x2", "\n 1  ", "damaged", "(its checksum does not match)"},
            ""},
        THistoryCase{"ForeignHighIdLeavesLaterMapsListed",
                     [](const auto& history, const auto& level) {
                         KeepMap(history, level, 1);
                         // substr(10) cuts off the ten digits of the id and keeps the rest, so the
                         // foreign file is named just like a snapshot, with the highest id that
                         // ten digits can hold.
                         WriteBytes(history / ("9999999999" +
                                               OnlyFileIn(history, "0000000001-").substr(10)),
                                    "junk");
                         // This map gets the id after the foreign one, 10000000000. With eleven
                         // digits it would sort before 9999999999 as text, so ids have to be
                         // handled as numbers.
                         KeepMap(history, level, 2);
                         return std::vector<std::string>{"history"};
                     },
                     0,
                     {"\n10000000000  ", "\n 9999999999  ", "(not a snapshot)"},
                     ""},
        THistoryCase{"HalfPairSaysWhichFileWasMissing",
                     [](const auto& history, const auto& level) {
                         // The missing file is passed as empty bytes together with
                         // TMissingFile::Nlr, so the listing can say which half was absent instead
                         // of showing a size of 0x0.
                         EXPECT_TRUE(THistory(history)
                                         .TakeSnapshotOfPair(TSnapshotReason::Overwritten, level,
                                                             EncodeMapInf(3, 2), "",
                                                             TMissingFile::Nlr)
                                         ->Stored);
                         return std::vector<std::string>{"history"};
                     },
                     0,
                     {"overwritten  Map0.nlr missing  "},
                     "0x0"},
        THistoryCase{"RestoringAHalfPairIsRefused",
                     [](const auto& history, const auto& level) {
                         // The same half pair, now asked for by restore, which has to refuse it
                         // because there is no complete map to write.
                         EXPECT_TRUE(THistory(history)
                                         .TakeSnapshotOfPair(TSnapshotReason::Overwritten, level,
                                                             EncodeMapInf(3, 2), "",
                                                             TMissingFile::Nlr)
                                         ->Stored);
                         return std::vector<std::string>{"restore", "1"};
                     },
                     1,
                     {"maptool: map 1 holds no map the editor can load: Map0.nlr was missing"},
                     ""},
        THistoryCase{"FolderNameWithALineBreakAndAnEscapeCode",
                     [](const auto& history, const auto& level) {
                         // A line break, an escape character and the two bytes that encode the
                         // control character U+009B in UTF-8. All are legal in a Linux file name,
                         // but printed raw they would break the row or steer the terminal.
                         const std::filesystem::path odd = level / "a\nb\x1b[31mc\xc2\x9b";
                         std::filesystem::create_directories(odd);
                         KeepMap(history, odd, 1);
                         return std::vector<std::string>{"history", "--dir", odd.string()};
                     },
                     0,
                     {"/a\\x0ab\\x1b[31mc\\xc2\\x9b\n"},
                     "\x1b"},
        THistoryCase{"FolderNameThatIsNotUtf8InJson",
                     [](const auto& history, const auto& level) {
                         // The byte e9 alone is not UTF-8, so the name is escaped and
                         // folder_escaped says so. The backslash at the end is doubled by that
                         // escaping and doubled again by JSON, so one becomes four in the output.
                         const std::filesystem::path odd = level / "caf\xe9\\";
                         std::filesystem::create_directories(odd);
                         KeepMap(history, odd, 1);
                         return std::vector<std::string>{"history", "--all", "--json"};
                     },
                     0,
                     {"/caf\\\\xe9\\\\\\\\\"", "\"folder_escaped\": true"},
                     ""},
        THistoryCase{"HistoryFolderOthersMayWrite",
                     [](const auto& history, const auto& level) {
                         // The map is kept while the folder still has its proper mode, so id 1
                         // exists and the refusal can only be about the mode set afterwards.
                         KeepMap(history, level, 1);
                         ::chmod(history.c_str(), 0777);
                         return std::vector<std::string>{"restore", "1"};
                     },
                     1,
                     {"may be written by others (mode 0777); the history must be a folder of your "
                      "own with mode 0700"},
                     ""},
        THistoryCase{"HistoryFolderIsALink",
                     [](const auto& history, const auto& level) {
                         // The link leads to a real history with a map in it, so the refusal is
                         // for the link itself and not for an empty or broken target.
                         KeepMap(level / "private", level, 1);
                         // Only the parent is created, because the link has to take the name of
                         // the history folder.
                         std::filesystem::create_directories(history.parent_path());
                         std::filesystem::create_directory_symlink(level / "private", history);
                         return std::vector<std::string>{"history"};
                     },
                     1,
                     {"is a symbolic link"},
                     ""}),
    [](const auto& info) { return std::string(info.param.Name); });

#endif

// A history that cannot be written never stops a command that writes the pair: one line, and
// the pair is written.
TEST_F(MaptoolTest, ImportGoesAheadWhenTheHistoryCannotBeWritten) {
    const TTempFolder state;
    // A regular file with this name makes it impossible to create the history folder below it,
    // even for root, which a mode without write permission would not stop.
    WriteBytes(state / "mapedit", "a file where the history's folder would go");
    ASSERT_EQ(Maptool(Folder, {"export", "map.tmx"}, state.Path()).Status, 0);
    const TPairBytes exported = ReadPairBytes(Folder.Path());
    // A different pair, so that the import has something to replace and would normally keep it
    // first.
    WriteTestPair(Folder.Path(), MakeMap(2, 2, {1, 2, 3, 4}));
    const TRun run = Maptool(Folder, {"import", "map.tmx"}, state.Path());
    EXPECT_EQ(run.Status, 0);
    // Success with one line on standard error: the user learns that the replaced pair was not
    // kept, while a script still sees status 0.
    EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
    EXPECT_EQ(ReadPairBytes(Folder.Path()), exported);
    // For the history command the history is the whole task, so here the same obstacle is a
    // failure.
    EXPECT_EQ(Maptool(Folder, {"history"}, state.Path()).Status, 1);
}

} // namespace
} // namespace mapedit::testing
