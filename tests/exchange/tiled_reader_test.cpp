// The Tiled reader on what the maptool tests do not reach through files: a map full of members
// the reader skips, and the refusals of a document too large in one way or another, whose
// messages stay single lines that show names as they are, or escaped where they could not be.

#include "exchange/tiled_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace mapedit {
namespace {

// Builds Tiled documents in memory from a few string pieces and hands them to DecodeTiledMap.
// JsonMap wraps layers into a 3 x 2 map, and Repeated multiplies a piece until it passes a limit.
// One test expects a successful import; the parameterised one runs a table of refusals and
// compares the whole message.
const std::string MapeditTileset =
    R"({"firstgid":1,"name":"mapedit","tilewidth":32,"tileheight":32})";
// With firstgid 1 a tile id equals its code, and 0 is an empty cell, so these six ids come back
// unchanged as the map's codes.
const std::string SmallLayer =
    R"({"type":"tilelayer","name":"Map0","width":3,"height":2,"data":[1,2,3,66,0,47]})";

// The extra text lands after the closed layers array, so it must bring its own leading comma. It
// may also repeat a member written earlier.
std::string JsonMap(const std::string& layers, const std::string& extra = "") {
    return R"({"type":"map","orientation":"orthogonal","width":3,"height":2,"tilewidth":32,)"
           R"("tileheight":32,"tilesets":[)" +
           MapeditTileset + R"(],"layers":[)" + layers + "]" + extra + "}";
}

// The item appears at least once, even for 0 times; Repeated("0", 3) is "0,0,0".
std::string Repeated(const std::string& item, std::size_t times, const std::string& glue = ",") {
    std::string text = item;
    for (std::size_t i = 1; i < times; ++i) {
        text += glue + item;
    }
    return text;
}

// What Tiled writes beside the map (properties, editor settings, Wang sets) and whatever else a
// file holds, however deep, is skipped; a repeated member counts as its last.
TEST(TiledReaderTest, SkipsEveryMemberItDoesNotReadHoweverLargeOrDeep) {
    // A million nested arrays, correctly closed: a reader that called itself for each level would
    // risk running out of stack.
    const std::string deep = std::string(1'000'000, '[') + std::string(1'000'000, ']');
    // The first layers member holds two tile layers, which would be refused as more than one. The
    // import can succeed just because the second layers member, at the very end, replaces it.
    const std::string json = JsonMap(
        R"({"type":"tilelayer","name":"Old"},)" + SmallLayer,
        R"(,"properties":[{"name":"a","type":"string","value":"b"}],"editorsettings":)" + deep +
            R"(,"wangsets":[)" + Repeated(R"({"colors":[{"tile":-1}],"wangtiles":[]})", 50'000) +
            R"(],"layers":[)" + SmallLayer + "]");
    const TResult<TMapData> imported = DecodeTiledMap(json, TTiledFormat::Json, ".");
    ASSERT_TRUE(imported.Ok()) << imported.Error();
    EXPECT_EQ(imported->Width, 3);
    EXPECT_EQ(imported->Codes, (std::vector<std::uint16_t>{1, 2, 3, 66, 0, 47}));
}

// Name becomes the end of the test's name, so it must be unique and made of letters and digits.
// Message is the complete expected text, not a part of it.
struct TRefusalCase {
    const char* Name;
    TTiledFormat Format;
    std::string Text;
    std::string Message;
};

class TiledReaderRefusalTest : public ::testing::TestWithParam<TRefusalCase> {};

TEST_P(TiledReaderRefusalTest, RefusesWithOneLine) {
    const TRefusalCase& c = GetParam();
    const TResult<TMapData> imported = DecodeTiledMap(c.Text, c.Format, ".");
    EXPECT_FALSE(imported.Ok());
    EXPECT_EQ(imported.Error(), c.Message);
}

const std::string ImageLayer = R"({"type":"imagelayer","name":"Sky"})";
// One layer has 10240 ids, so four have 40960 while staying far below the limit of 256 layers; the
// refusal is about the ids.
const std::string FullLayer =
    R"({"type":"tilelayer","name":"Big","data":[)" + Repeated("0", 10240) + "]}";

// Counts sit just past their limits, 257 against 256. The tileset is located in a map without
// layers, which works because the tilesets are written before the layers, at the same offset in
// both texts. In the parse error, the bracket, the quote and 100000 letters fill 100002 columns,
// so the control character is in column 100003; the quoted remainder stops after the quote and 40
// letters.
INSTANTIATE_TEST_SUITE_P(
    Cases, TiledReaderRefusalTest,
    ::testing::Values(
        TRefusalCase{"CyrillicNameKeptAsItIs", TTiledFormat::Json,
                     JsonMap(R"({"type":"objectgroup","name":"Враги"})"),
                     "the map has a layer \"Враги\" that is not a tile layer; keep only the tile "
                     "layer"},
        TRefusalCase{"BytesThatAreNotUtf8Escaped", TTiledFormat::Tmx,
                     "<map orientation=\"\x9b[2J\xc3\" width=\"3\" height=\"2\" tilewidth=\"32\" "
                     "tileheight=\"32\"/>",
                     "the map is \"\\x9b[2J\\xc3\", not orthogonal"},
        TRefusalCase{"TooManyLayers", TTiledFormat::Json, JsonMap(Repeated(ImageLayer, 257)),
                     "the map has more than 256 layers; exactly one can be imported"},
        TRefusalCase{"TooManyTilesets", TTiledFormat::Json,
                     JsonMap(SmallLayer)
                         .replace(JsonMap("").find(MapeditTileset), MapeditTileset.size(),
                                  Repeated(MapeditTileset, 257)),
                     "the map has more than 256 tilesets"},
        TRefusalCase{"FullLayersBeyondTwoOrThree", TTiledFormat::Json,
                     JsonMap(Repeated(FullLayer, 4)),
                     "the file holds more tile ids and fields than a map of the editor's size"},
        TRefusalCase{
            "NameOfMoreThanAMegabyte", TTiledFormat::Json,
            JsonMap(R"({"type":"tilelayer","name":")" + std::string(1'100'000, 'a') + "\"}"),
            "the file holds a text of more than 1 MB where a map has short ones"},
        TRefusalCase{"ParseErrorCutShort", TTiledFormat::Json,
                     "[\"" + std::string(100'000, 'a') + "\x01\"]",
                     "the file is not valid JSON: parse error at line 1, column 100003: syntax "
                     "error while parsing value - invalid string: control character U+0001 "
                     "(SOH) must be escaped to \\u0001; last read: '\"" +
                         std::string(40, 'a') + "..."},
        TRefusalCase{"TooManyXmlAttributes", TTiledFormat::Tmx,
                     "<map " + Repeated("a=\"\"", 140'000, " ") + "/>",
                     "the file holds more than 131072 XML attributes; no map of the editor's size "
                     "has so many"}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace mapedit
