/*
 * Saves and loads the "Map0.inf" and "Map0.nlr" pair in temporary folders and checks the bytes on
 * disk, the decoded map and the message a user would get. Expected bytes and texts are mostly
 * written out as literals, so a change in the format or the wording fails here even where saving
 * and loading still agree with each other. Tests of refused or broken saves stamp the old files
 * first, save, then compare stamps and list the folder, so a leftover temporary or journal also
 * fails. Failures at chosen calls come from replacement write and flush functions passed in a
 * TFileIo; these share the globals Plan and NlrToBlock, which must be set before each such save.
 */
#include "map/map_files.h"
#include "map_files_fixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

// Sections: file format - reading "Map0.inf" - reading the pair - error messages -
// saving all or nothing

namespace mapedit::testing {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// File format

struct TFormatCase {
    const char* Name;
    int Width;
    int Height;
    std::vector<TCell> Cells;
    std::string Inf;
    // Always 2 x Width x Height in the cases below, for instance 2 x 32 x 20 = 1280.
    std::size_t NlrLength;
    // Offsets into "Map0.nlr" with the byte expected there. Every offset not named must hold zero.
    std::vector<std::pair<std::size_t, unsigned char>> NonZeroBytes;
};

class MapFileFormat : public ::testing::TestWithParam<TFormatCase> {};

// Compares whole files, so a stray byte, a wrong length or an extra file in the folder fails as
// surely as a wrong code.
TEST_P(MapFileFormat, SaveWritesExactlyTheseBytes) {
    const TFormatCase& param = GetParam();
    TTempFolder folder;
    const TResult<void> result =
        SaveMapPair(folder.Path(), {param.Width, param.Height, GridWith(param.Cells)});
    ASSERT_TRUE(result.Ok()) << result.Error();

    std::string expectedNlr(param.NlrLength, '\0');
    // A cell's offset is 2 x ((row - 1) x width + column - 1). Column 2 of row 1 gives 2; row 2 of
    // a 32-column map starts at 64; cell 128,80 of the largest map gives 2 x (79 x 128 + 127) =
    // 20478.
    for (const auto& [offset, value] : param.NonZeroBytes) {
        expectedNlr[offset] = static_cast<char>(value);
    }
    EXPECT_EQ(ReadBytes(folder.Inf()), param.Inf);
    EXPECT_EQ(ReadBytes(folder.Nlr()), expectedNlr);
    EXPECT_EQ(FolderListing(folder.Path()), ThePairOnly);
    // The encoders are what the writer puts on disk.
    EXPECT_EQ(EncodeMapInf(param.Width, param.Height), param.Inf);
    // Saving and encoding are compared with the same literal bytes rather than with each other, so
    // an error common to both still shows.
    EXPECT_EQ(EncodeMapNlr({param.Width, param.Height, GridWith(param.Cells)}), expectedNlr);
}

// Codes are split low byte first: 300 is 44 + 1 x 256, so bytes 44 and 1; 513 is 1 + 2 x 256, so
// bytes 1 and 2. The case's name becomes part of the test's name, so it must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Maps, MapFileFormat,
    ::testing::Values(
        TFormatCase{"Empty32x20", 32, 20, {}, "32\r\n20\r\n", 1280, {}},
        TFormatCase{"Empty64x40", 64, 40, {}, "64\r\n40\r\n", 5120, {}},
        TFormatCase{"Empty128x80", 128, 80, {}, "128\r\n80\r\n", 20480, {}},
        TFormatCase{"BrickInSecondColumn", 32, 20, {{2, 1, 1}}, "32\r\n20\r\n", 1280, {{2, 1}}},
        TFormatCase{"BrickInSecondRow", 32, 20, {{1, 2, 1}}, "32\r\n20\r\n", 1280, {{64, 1}}},
        TFormatCase{"LastCellOfTheLargestMap",
                    128,
                    80,
                    {{128, 80, 46}},
                    "128\r\n80\r\n",
                    20480,
                    {{20478, 46}}},
        TFormatCase{"CodeAbove255HighByteSecond",
                    32,
                    20,
                    {{1, 1, 300}},
                    "32\r\n20\r\n",
                    1280,
                    {{0, 44}, {1, 1}}},
        TFormatCase{"LargestCode",
                    32,
                    20,
                    {{32, 20, 65535}},
                    "32\r\n20\r\n",
                    1280,
                    {{1278, 255}, {1279, 255}}},
        // Rows of a 64-column map are 128 bytes apart, whatever the grid's own width.
        TFormatCase{"RowStrideFollowsTheMapWidth",
                    64,
                    40,
                    {{33, 2, 2}},
                    "64\r\n40\r\n",
                    5120,
                    {{2 * (64 + 32), 2}}},
        // Cells beyond the map's size are not stored.
        TFormatCase{"CellsOutsideTheMapLeftOut",
                    32,
                    20,
                    {{33, 1, 9}, {1, 21, 9}, {128, 80, 9}},
                    "32\r\n20\r\n",
                    1280,
                    {}},
        TFormatCase{"OneCellMap", 1, 1, {{1, 1, 513}}, "1\r\n1\r\n", 2, {{0, 1}, {1, 2}}}),
    [](const ::testing::TestParamInfo<TFormatCase>& info) { return std::string(info.param.Name); });

// The pattern gives each cell its own code, so a swapped row and column or a wrong row stride
// cannot pass unnoticed. The 7 x 3 map adds a size that is odd in both directions and far smaller
// than the grid it is cut from.
TEST(MapFileRoundTrip, WriteReadWriteGivesIdenticalFiles) {
    const TMapGrid<std::uint16_t> grid = PatternGrid();
    for (const auto& [width, height] :
         std::vector<std::pair<int, int>>{{32, 20}, {64, 40}, {128, 80}, {7, 3}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        TTempFolder first;
        ASSERT_TRUE(SaveMapPair(first.Path(), {width, height, grid}).Ok());

        const TResult<TMapData> loaded = LoadMapPair(first.Path());
        ASSERT_TRUE(loaded.Ok()) << loaded.Error();
        ASSERT_EQ(loaded->Width, width);
        ASSERT_EQ(loaded->Height, height);
        // The loaded codes are packed to the map's own size: 7 x 3 gives 21 codes, not the grid's
        // 128 x 80.
        ASSERT_EQ(loaded->Codes.size(), static_cast<std::size_t>(width) * height);
        // A fresh grid, filled only with codes that came back from disk. Saving the original grid
        // again would prove nothing about loading.
        TMapGrid<std::uint16_t> reread;
        for (int r = 1; r <= height; ++r) {
            for (int c = 1; c <= width; ++c) {
                ASSERT_EQ(loaded->Code(c, r), grid(c, r)) << "cell " << c << "," << r;
                reread(c, r) = loaded->Code(c, r);
            }
        }

        TTempFolder second;
        ASSERT_TRUE(SaveMapPair(second.Path(), {width, height, reread}).Ok());
        EXPECT_EQ(ReadBytes(second.Inf()), ReadBytes(first.Inf()));
        EXPECT_EQ(ReadBytes(second.Nlr()), ReadBytes(first.Nlr()));

        // Saving again over the same pair changes nothing either.
        ASSERT_TRUE(SaveMapPair(second.Path(), {width, height, reread}).Ok());
        // The second save over an existing pair takes the replacing path, while the first one
        // created both files. Both must end with the same bytes and no leftovers.
        EXPECT_EQ(ReadBytes(second.Nlr()), ReadBytes(first.Nlr()));
        EXPECT_EQ(FolderListing(second.Path()), ThePairOnly);
    }
}

// ---------------------------------------------------------------------------------------------
// Reading "Map0.inf"

struct TInfCase {
    const char* Name;
    std::string Text;
    int Width; // expected size when Message is empty
    int Height;
    // Empty when the text must be accepted; otherwise the exact error, and Width and Height are
    // not looked at.
    std::string Message;
};

class MapInfReading : public ::testing::TestWithParam<TInfCase> {};

TEST_P(MapInfReading, GivesTheSizeOrTheMessage) {
    const TInfCase& param = GetParam();
    // Enough codes for any valid size, so only "Map0.inf" decides.
    const std::string nlr = EmptyNlr(MaxMapWidth, MaxMapHeight);

    // The same text goes through the in-memory decoder and through real files. Both must give the
    // same size or the same message, so neither route may have checks of its own that the other
    // lacks.
    const TResult<TMapData> parsed = DecodeMapPair(param.Text, nlr);
    TTempFolder folder;
    WriteBytes(folder.Inf(), param.Text);
    WriteBytes(folder.Nlr(), nlr);
    const TResult<TMapData> read = LoadMapPair(folder.Path());

    // Pointers to the two results let one loop check both, and comparing the address tells which
    // route the trace should name.
    for (const TResult<TMapData>* result : {&parsed, &read}) {
        SCOPED_TRACE(result == &parsed ? "DecodeMapPair" : "LoadMapPair");
        if (param.Message.empty()) {
            ASSERT_TRUE(result->Ok()) << result->Error();
            EXPECT_EQ(result->Value().Width, param.Width);
            EXPECT_EQ(result->Value().Height, param.Height);
            EXPECT_EQ(result->Value().Codes.size(),
                      static_cast<std::size_t>(param.Width) * param.Height);
        } else {
            EXPECT_FALSE(result->Ok());
            EXPECT_EQ(result->Error(), param.Message);
        }
    }
}

// The two messages mark two stages. BadNumber means the text is no 32-bit integer; BadSize means
// it was read but lies outside 1 to 128 columns or 1 to 80 rows. So 2147483648 gives BadNumber,
// while 2147483647 gives BadSize.
const char* const BadNumber = "Invalid numeric input";
const char* const BadSize = "Invalid map size";

// A number ends at a blank or control character, and what follows it on the line is skipped; a
// letter or point directly after the digits spoils it. With "32 20" alone, 32 is the width, 20 is
// skipped with the rest of the line, the height is then missing and counts as 0, and the size is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, MapInfReading,
    ::testing::Values(
        TInfCase{"AsTheEditorWritesIt", "32\r\n20\r\n", 32, 20, ""},
        TInfCase{"LargestMap", "128\r\n80\r\n", 128, 80, ""},
        TInfCase{"SmallestMap", "1\r\n1\r\n", 1, 1, ""},
        // The rest of the first number's line is ignored; the height comes from the next line.
        TInfCase{"TwoNumbersOnOneLine", "32 20\r\n40\r\n", 32, 40, ""},
        TInfCase{"JunkAfterTheFirstNumber", "32 abc\r\n20\r\n", 32, 20, ""},
        TInfCase{"LeadingEmptyLines", "\r\n\r\n32\r\n20\r\n", 32, 20, ""},
        TInfCase{"EmptyLinesBetween", "32\r\n\r\n\r\n20\r\n", 32, 20, ""},
        TInfCase{"TabsAndBlanks", "\t 32\t\r\n \t20 \r\n", 32, 20, ""},
        TInfCase{"CarriageReturnsOnly", "32\r20\r", 32, 20, ""},
        TInfCase{"LineFeedsOnly", "32\n20\n", 32, 20, ""},
        TInfCase{"NoFinalLineBreak", "64\r\n40", 64, 40, ""},
        TInfCase{"LeadingZeros", "032\r\n0020\r\n", 32, 20, ""},
        TInfCase{"PlusSign", "+7\r\n20\r\n", 7, 20, ""},
        TInfCase{"ControlCharacterEndsANumber", "32\x01\r\n20\x1a\r\n", 32, 20, ""},
        TInfCase{"NotANumber", "abc\r\n20\r\n", 0, 0, BadNumber},
        TInfCase{"HeightNotANumber", "32\r\nabc\r\n", 0, 0, BadNumber},
        TInfCase{"DigitsThenLetters", "32x\r\n20\r\n", 0, 0, BadNumber},
        TInfCase{"SignAlone", "-\r\n20\r\n", 0, 0, BadNumber},
        TInfCase{"TwoSigns", "+-3\r\n20\r\n", 0, 0, BadNumber},
        TInfCase{"DecimalPoint", "32.0\r\n20\r\n", 0, 0, BadNumber},
        TInfCase{"FarTooLarge", "99999999999\r\n20\r\n", 0, 0, BadNumber},
        TInfCase{"OnePastInt32", "2147483648\r\n20\r\n", 0, 0, BadNumber},
        TInfCase{"OneBelowInt32", "32\r\n-2147483649\r\n", 0, 0, BadNumber},
        TInfCase{"ManyDigits", "32\r\n" + std::string(400, '9') + "\r\n", 0, 0, BadNumber},
        TInfCase{"LargestInt32", "2147483647\r\n20\r\n", 0, 0, BadSize},
        TInfCase{"SmallestInt32", "32\r\n-2147483648\r\n", 0, 0, BadSize},
        TInfCase{"Negative", "-5\r\n20\r\n", 0, 0, BadSize},
        TInfCase{"ZeroWidth", "0\r\n20\r\n", 0, 0, BadSize},
        TInfCase{"ZeroHeight", "32\r\n0\r\n", 0, 0, BadSize},
        TInfCase{"WidthPastTheGrid", "129\r\n80\r\n", 0, 0, BadSize},
        TInfCase{"HeightPastTheGrid", "128\r\n81\r\n", 0, 0, BadSize},
        // A number missing because the file ends reads as 0.
        TInfCase{"SingleNumber", "32\r\n", 0, 0, BadSize},
        TInfCase{"BothNumbersOnOneLineOnly", "32 20", 0, 0, BadSize},
        TInfCase{"OnlyBlanks", " \r\n\t\r\n", 0, 0, BadSize},
        TInfCase{"EmptyFile", "", 0, 0, BadSize}),
    [](const ::testing::TestParamInfo<TInfCase>& info) { return std::string(info.param.Name); });

// DecodeMapInf only parses; the limits on the size are applied later, when the pair is decoded.
// Here -5 is accepted as a width, the empty line is skipped, 300 is taken as the height and the 7
// after it is ignored. With "12" alone the height comes back as 0 without an error.
TEST(MapInfParsing, ReadsAnyIntegerBeforeTheSizeIsJudged) {
    const TResult<TMapSize> size = DecodeMapInf("-5\r\n\r\n 300 7\r\n");
    ASSERT_TRUE(size) << size.Error();
    EXPECT_EQ(size->Width, -5);
    EXPECT_EQ(size->Height, 300);

    const TResult<TMapSize> single = DecodeMapInf("12");
    ASSERT_TRUE(single) << single.Error();
    EXPECT_EQ(single->Width, 12);
    EXPECT_EQ(single->Height, 0);
}

// ---------------------------------------------------------------------------------------------
// Reading the pair

TEST(MapPairReading, DecodesCodesRowByRowLowByteFirst) {
    // 3 x 2: row 1 = 1, 256, 300; row 2 = 0, 47, 65535.
    const std::string nlr("\x01\x00\x00\x01\x2c\x01\x00\x00\x2f\x00\xff\xff", 12);
    // The explicit length 12 above is needed because the data holds zero bytes: built from the
    // literal alone, the string would end after its first byte.
    const TResult<TMapData> result = DecodeMapPair("3\r\n2\r\n", nlr);
    ASSERT_TRUE(result.Ok()) << result.Error();
    EXPECT_EQ(result->Codes, (std::vector<std::uint16_t>{1, 256, 300, 0, 47, 65535}));
    // Code takes column then row, both counted from 1. Cell 3,1 is the third code stored; cell 1,2
    // follows it, at index (2 - 1) x 3 + 0 = 3.
    EXPECT_EQ(result->Code(3, 1), 300);
    EXPECT_EQ(result->Code(1, 2), 0);
}

struct TNlrLengthCase {
    const char* Name;
    int ExtraBytes; // beyond 2 x width x height; negative for a short file
    std::string Message;
};

class MapNlrLength : public ::testing::TestWithParam<TNlrLengthCase> {};

// A file may be longer than its map needs but never shorter, not even by half a code.
TEST_P(MapNlrLength, ExtraBytesIgnoredMissingBytesRefused) {
    const TNlrLengthCase& param = GetParam();
    const TMapGrid<std::uint16_t> grid = PatternGrid();
    // The 32 x 20 corner of the larger pattern grid encodes to 1280 bytes, which is why the case
    // with -1280 leaves an empty file.
    std::string nlr = EncodeMapNlr({32, 20, grid});
    if (param.ExtraBytes >= 0) {
        nlr.append(static_cast<std::size_t>(param.ExtraBytes), '\x07');
    } else {
        // Negated before the cast, since a negative count turned into size_t would become huge.
        // With -1 the last code loses its high byte; with -2 the last code is gone and 639 remain.
        nlr.resize(nlr.size() - static_cast<std::size_t>(-param.ExtraBytes));
    }
    TTempFolder folder;
    WriteBytes(folder.Inf(), "32\r\n20\r\n");
    WriteBytes(folder.Nlr(), nlr);

    for (const TResult<TMapData>& result :
         {DecodeMapPair("32\r\n20\r\n", nlr), LoadMapPair(folder.Path())}) {
        if (param.Message.empty()) {
            ASSERT_TRUE(result.Ok()) << result.Error();
            // Trailing bytes must not turn into further codes: the count stays 32 x 20 = 640 even
            // with 20480 bytes too many.
            ASSERT_EQ(result->Codes.size(), 640u);
            EXPECT_EQ(result->Code(1, 1), grid(1, 1));
            EXPECT_EQ(result->Code(32, 20), grid(32, 20));
        } else {
            EXPECT_FALSE(result.Ok());
            EXPECT_EQ(result.Error(), param.Message);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, MapNlrLength,
    ::testing::Values(TNlrLengthCase{"Exact", 0, ""}, TNlrLengthCase{"OneByteLonger", 1, ""},
                      TNlrLengthCase{"ALargerMapsWorthLonger", 20480, ""},
                      TNlrLengthCase{"OneByteShort", -1, "Read beyond end of file"},
                      TNlrLengthCase{"OneRecordShort", -2, "Read beyond end of file"},
                      TNlrLengthCase{"Empty", -1280, "Read beyond end of file"}),
    [](const ::testing::TestParamInfo<TNlrLengthCase>& info) {
        return std::string(info.param.Name);
    });

// What the path given to LoadMapPair leads to: the temporary folder itself, a name that does not
// exist, or an ordinary file.
enum class TFolder { Present, Missing, PlainFile };

struct TMissingCase {
    const char* Name;
    bool Inf; // "Map0.inf" present
    bool Nlr; // "Map0.nlr" present
    // Written only when Inf is true.
    std::string InfText;
    TFolder Folder;
    std::string Message;
};

class MapPairMissing : public ::testing::TestWithParam<TMissingCase> {};

// Checks which problem is reported when several could be. The pair is set up in the temporary
// folder in any case; the path to read from is chosen afterwards.
TEST_P(MapPairMissing, GivesTheMessage) {
    const TMissingCase& param = GetParam();
    TTempFolder folder;
    if (param.Inf) {
        WriteBytes(folder.Inf(), param.InfText);
    }
    if (param.Nlr) {
        WriteBytes(folder.Nlr(), EmptyNlr(32, 20));
    }
    fs::path readFrom = folder.Path();
    if (param.Folder == TFolder::Missing) {
        readFrom = folder.Path() / "no-such-folder";
    } else if (param.Folder == TFolder::PlainFile) {
        readFrom = folder.Path() / "plain-file";
        WriteBytes(readFrom, "not a folder");
    }
    const TResult<TMapData> result = LoadMapPair(readFrom);
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(result.Error(), param.Message);
}

// The folder is judged first, then "Map0.inf" is found and decoded, then "Map0.nlr" is looked for.
// A missing folder must be told apart from a missing file: both are ENOENT to the system, which
// alone would read "File not found".
INSTANTIATE_TEST_SUITE_P(
    Cases, MapPairMissing,
    ::testing::Values(
        TMissingCase{"NoInf", false, true, "", TFolder::Present, "File not found"},
        TMissingCase{"NoNlr", true, false, "32\r\n20\r\n", TFolder::Present, "File not found"},
        TMissingCase{"Neither", false, false, "", TFolder::Present, "File not found"},
        // "Map0.inf" is judged before "Map0.nlr" is looked for.
        TMissingCase{"BadInfAndNoNlr", true, false, "abc\r\n", TFolder::Present,
                     "Invalid numeric input"},
        TMissingCase{"BadSizeAndNoNlr", true, false, "0\r\n0\r\n", TFolder::Present,
                     "Invalid map size"},
        TMissingCase{"MissingFolder", false, false, "", TFolder::Missing, "Invalid filename"},
        TMissingCase{"FileInPlaceOfTheFolder", false, false, "", TFolder::PlainFile,
                     "Invalid filename"}),
    [](const ::testing::TestParamInfo<TMissingCase>& info) {
        return std::string(info.param.Name);
    });

TEST(MapPairReading, FolderInPlaceOfAFileIsAnIoError) {
    TTempFolder folder;
    fs::create_directory(folder.Inf());
    WriteBytes(folder.Nlr(), EmptyNlr(32, 20));
    const TResult<TMapData> result = LoadMapPair(folder.Path());
    EXPECT_FALSE(result.Ok());
    // EISDIR has no wording of its own among the messages, so its number is shown.
    EXPECT_EQ(result.Error(), "I/O error " + std::to_string(EISDIR));
}

// Loading must ask for read access only; opening either file for writing as well would fail here
// for an ordinary user.
TEST(MapPairReading, WriteProtectedPairLoads) {
    TTempFolder folder;
    WriteBytes(folder.Inf(), "32\r\n20\r\n");
    WriteBytes(folder.Nlr(), EncodeMapNlr({32, 20, GridWith({{5, 6, 14}})}));
    // Without an option argument, fs::permissions replaces the whole mode, so the write bits are
    // gone and the file is 0444.
    fs::permissions(folder.Inf(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(folder.Nlr(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const TResult<TMapData> result = LoadMapPair(folder.Path());
    ASSERT_TRUE(result.Ok()) << result.Error();
    EXPECT_EQ(result->Code(5, 6), 14);
}

// ---------------------------------------------------------------------------------------------
// Error messages

struct TErrnoCase {
    int Error;
    std::string Message;
};

class FileErrorMessages : public ::testing::TestWithParam<TErrnoCase> {};

TEST_P(FileErrorMessages, MapsErrnoToTheUsersMessage) {
    EXPECT_EQ(FileErrorMessage(GetParam().Error), GetParam().Message);
}

// Several codes share one message: EACCES, EPERM and EROFS all deny access, EMFILE and ENFILE both
// mean too many open files. Codes without a wording, such as EIO, show their number.
INSTANTIATE_TEST_SUITE_P(
    Errnos, FileErrorMessages,
    ::testing::Values(TErrnoCase{ENOENT, "File not found"}, TErrnoCase{ENOTDIR, "Invalid filename"},
                      TErrnoCase{EMFILE, "Too many open files"},
                      TErrnoCase{ENFILE, "Too many open files"},
                      TErrnoCase{EACCES, "File access denied"},
                      TErrnoCase{EPERM, "File access denied"},
                      TErrnoCase{EROFS, "File access denied"}, TErrnoCase{ENOSPC, "Disk full"},
                      TErrnoCase{EIO, "I/O error 5"}, TErrnoCase{EISDIR, "I/O error 21"},
                      TErrnoCase{EBADF, "I/O error 9"}));

// ---------------------------------------------------------------------------------------------
// Saving all or nothing

constexpr fs::perms ReadOnly =
    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;

struct TProtectedCase {
    const char* Name;
    bool InfProtected;
    bool NlrProtected;
};

class SaveOverWriteProtected : public ::testing::TestWithParam<TProtectedCase> {};

// On POSIX, renaming a new file over an old one needs write permission on the folder, not on the
// old file, so the system alone would let this save through. The save has to look at the files'
// own bits, and one protected file must stop both. The test is not skipped for root, so the
// refusal must hold there too.
TEST_P(SaveOverWriteProtected, RefusedAndNeitherFileChanges) {
    TTempFolder folder;
    WriteOldPair(folder);
    if (GetParam().InfProtected) {
        fs::permissions(folder.Inf(), ReadOnly);
    }
    if (GetParam().NlrProtected) {
        fs::permissions(folder.Nlr(), ReadOnly);
    }
    // Stamped after the permissions are set, because the mode is part of the stamp.
    const TFileStamp inf = Stamp(folder.Inf());
    const TFileStamp nlr = Stamp(folder.Nlr());

    const TResult<void> result = SaveMapPair(folder.Path(), {32, 20, GridWith({{1, 1, 1}})});

    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(result.Error(), "File access denied");
    ExpectUnchanged(folder.Inf(), inf);
    ExpectUnchanged(folder.Nlr(), nlr);
    EXPECT_EQ(FolderListing(folder.Path()), ThePairOnly);
}

INSTANTIATE_TEST_SUITE_P(Files, SaveOverWriteProtected,
                         ::testing::Values(TProtectedCase{"Inf", true, false},
                                           TProtectedCase{"Nlr", false, true},
                                           TProtectedCase{"Both", true, true}),
                         [](const ::testing::TestParamInfo<TProtectedCase>& info) {
                             return std::string(info.param.Name);
                         });

// A writer that fails at a chosen call, as a full disk or a failing device would. TFileIo holds
// plain function pointers, so the plan lives here.
enum class TFault { ShortWrite, NoSpace, IoError };

// What should fail and what has happened so far. Counters only grow during a save, so the plan
// must be reset before the next one or the chosen call would be missed.
struct TFaultPlan {
    // The default -1 matches no call, since the counter starts at 0.
    int FailingWrite = -1; // index of the Write call that fails, counted from 0
    int FailingFsync = -1;
    TFault Fault = TFault::NoSpace;
    int Writes = 0;
    int Fsyncs = 0;
    // Set when the fault strikes. Tests use it to make sure the failure really happened, and a
    // short write uses it to keep the disk full from then on.
    bool Failed = false;
};

TFaultPlan Plan;

// Stands in for the system's write. Calls other than the chosen one go through to the real file,
// so the failure meets temporaries that exist and hold data.
ssize_t FaultyWrite(int fd, const void* data, std::size_t size) {
    const int call = Plan.Writes++;
    // After a partial write a caller tries again with the rest. It then gets 0 each time, which it
    // must treat as a full disk; retrying on 0 would loop without end.
    if (Plan.Failed && Plan.Fault == TFault::ShortWrite) {
        return 0; // the disk stays full
    }
    if (call != Plan.FailingWrite) {
        return SystemWrite(fd, data, size);
    }
    Plan.Failed = true;
    // A short write is no error by itself: half the buffer reaches the file and its count is
    // returned, for example 4 of the 8 bytes of "32\r\n20\r\n". Only the retry shows that the disk
    // is full. The other faults write nothing and set errno.
    switch (Plan.Fault) {
    case TFault::ShortWrite:
        // Part of the buffer fits, then nothing more does.
        return SystemWrite(fd, data, size / 2);
    case TFault::NoSpace:
        errno = ENOSPC;
        return -1;
    case TFault::IoError:
        errno = EIO;
        return -1;
    }
    return -1;
}

// A flush can report a full disk or a device error after every write has succeeded. The save must
// take that as a failure and not go on to replace the old files.
int FaultyFsync(int fd) {
    const int call = Plan.Fsyncs++;
    if (call != Plan.FailingFsync) {
        return SystemFsync(fd);
    }
    Plan.Failed = true;
    errno = Plan.Fault == TFault::NoSpace ? ENOSPC : EIO;
    return -1;
}

struct TDiskFaultCase {
    const char* Name;
    int FailingWrite;
    int FailingFsync;
    TFault Fault;
    std::string Message;
};

// Runs each fault through two tests, one over an old pair and one into an empty folder.
class SaveOnAFailingDisk : public ::testing::TestWithParam<TDiskFaultCase> {
protected:
    // Plan is global and still holds the counters of the previous test, so it is cleared before
    // the case's values go in.
    void SetUp() override {
        Plan = {};
        Plan.FailingWrite = GetParam().FailingWrite;
        Plan.FailingFsync = GetParam().FailingFsync;
        Plan.Fault = GetParam().Fault;
    }
    const TFileIo Io{&FaultyWrite, &FaultyFsync};
};

// The new map is 128 x 80 and the old one 64 x 40, so size and bytes both differ and even a partly
// replaced file would show.
TEST_P(SaveOnAFailingDisk, KeepsTheOldPairAndLeavesNoTemporary) {
    TTempFolder folder;
    WriteOldPair(folder);
    const TFileStamp inf = Stamp(folder.Inf());
    const TFileStamp nlr = Stamp(folder.Nlr());

    const TResult<void> result = SaveMapPair(folder.Path(), {128, 80, PatternGrid()}, Io);

    // Without this check, a save that never reached the chosen call would be judged as if the
    // fault had been tested.
    EXPECT_TRUE(Plan.Failed) << "the fault was never reached";
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(result.Error(), GetParam().Message);
    ExpectUnchanged(folder.Inf(), inf);
    ExpectUnchanged(folder.Nlr(), nlr);
    EXPECT_EQ(FolderListing(folder.Path()), ThePairOnly);
}

// With no old pair to fall back on, the failed save must remove whatever it created, so that no
// half of a pair is left to be loaded.
TEST_P(SaveOnAFailingDisk, IntoAFreshFolderLeavesItEmpty) {
    TTempFolder folder;
    const TResult<void> result = SaveMapPair(folder.Path(), {32, 20, PatternGrid()}, Io);
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(result.Error(), GetParam().Message);
    EXPECT_EQ(FolderListing(folder.Path()), std::set<std::string>{});
}

// Call 0 is the one for "Map0.inf" and call 1 the one for "Map0.nlr", for writes and flushes
// alike. This holds while the save passes each file's bytes in a single write, "Map0.inf" first.
// If that order changes or the data is split, the indexes must change too, or a case will hit
// another file than its name says.
INSTANTIATE_TEST_SUITE_P(
    Faults, SaveOnAFailingDisk,
    ::testing::Values(TDiskFaultCase{"InfShortWrite", 0, -1, TFault::ShortWrite, "Disk full"},
                      TDiskFaultCase{"InfNoSpace", 0, -1, TFault::NoSpace, "Disk full"},
                      TDiskFaultCase{"NlrShortWrite", 1, -1, TFault::ShortWrite, "Disk full"},
                      TDiskFaultCase{"NlrNoSpace", 1, -1, TFault::NoSpace, "Disk full"},
                      TDiskFaultCase{"NlrIoError", 1, -1, TFault::IoError, "I/O error 5"},
                      TDiskFaultCase{"InfFlushNoSpace", -1, 0, TFault::NoSpace, "Disk full"},
                      TDiskFaultCase{"NlrFlushIoError", -1, 1, TFault::IoError, "I/O error 5"}),
    [](const ::testing::TestParamInfo<TDiskFaultCase>& info) {
        return std::string(info.param.Name);
    });

// Takes "Map0.nlr" away while the new codes are written and puts a folder in its place, so the
// second rename fails after "Map0.inf" has already been replaced.
fs::path NlrToBlock;

// Acts on the second write only, when the codes for "Map0.nlr" are being written, and then passes
// every write on unchanged. The writes themselves succeed; it is the later rename of a file onto a
// folder that fails, with EISDIR.
ssize_t BlockingWrite(int fd, const void* data, std::size_t size) {
    if (Plan.Writes++ == 1) {
        Plan.Failed = true;
        if (fs::exists(NlrToBlock)) {
            // The old codes are moved aside rather than deleted, so the listing afterwards can
            // account for them as "kept.nlr".
            fs::rename(NlrToBlock, NlrToBlock.parent_path() / "kept.nlr");
        }
        fs::create_directory(NlrToBlock);
        // A file inside keeps the folder from being removed as an empty one.
        WriteBytes(NlrToBlock / "inside", "x");
    }
    return SystemWrite(fd, data, size);
}

// Undoing the first rename means two different things: over an old pair the former "Map0.inf" must
// return, while in a fresh folder the new one must disappear.
TEST(MapFileSaving, FailedSecondRenamePutsTheOldInfBack) {
    for (const bool oldPair : {true, false}) {
        SCOPED_TRACE(oldPair ? "over an old pair" : "into a fresh folder");
        TTempFolder folder;
        // In the fresh folder only the blocking folder remains, under the name "Map0.nlr".
        std::set<std::string> expected{"Map0.nlr"};
        std::optional<TFileStamp> inf;
        if (oldPair) {
            WriteOldPair(folder);
            inf = Stamp(folder.Inf());
            expected = {"Map0.inf", "Map0.nlr", "kept.nlr"};
        }
        // Needed in both rounds: BlockingWrite compares Writes with 1, so with the count left from
        // the first round it would never act in the second.
        Plan = {};
        NlrToBlock = folder.Nlr();

        const TResult<void> result = SaveMapPair(folder.Path(), {32, 20, PatternGrid()},
                                                 TFileIo{&BlockingWrite, &SystemFsync});

        EXPECT_TRUE(Plan.Failed);
        EXPECT_FALSE(result.Ok());
        EXPECT_EQ(result.Error(), "I/O error " + std::to_string(EISDIR));
        if (inf) {
#ifdef _WIN32
            // Windows cannot exchange two names: the old "Map0.inf" comes back as its bytes in a
            // new file.
            EXPECT_EQ(ReadBytes(folder.Inf()), inf->Bytes);
#else
            ExpectUnchanged(folder.Inf(), *inf);
#endif
        }
        EXPECT_EQ(FolderListing(folder.Path()), expected);
    }
}

// The old files are longer than the new ones, 20480 bytes against 1280 for the codes, so writing
// over them without cutting the rest off would leave old bytes at the end.
TEST(MapFileSaving, ReplacesALargerPairExactly) {
    TTempFolder folder;
    WriteBytes(folder.Inf(), "  128 80\r\n80\r\n");
    WriteBytes(folder.Nlr(), std::string(20480, '\x05'));
    ASSERT_TRUE(SaveMapPair(folder.Path(), {32, 20, GridWith({{1, 1, 1}})}).Ok());
    EXPECT_EQ(ReadBytes(folder.Inf()), "32\r\n20\r\n");
    std::string expected = EmptyNlr(32, 20);
    // Code 1 in cell 1,1 is low byte 1 at offset 0 and high byte 0 at offset 1.
    expected[0] = 1;
    EXPECT_EQ(ReadBytes(folder.Nlr()), expected);
    EXPECT_EQ(FolderListing(folder.Path()), ThePairOnly);
}

// Permission bits, the umask and a read-only folder are POSIX's; Windows has the read-only
// attribute, tested in file_layer_windows_test.cpp.
#ifndef _WIN32
TEST(MapFileSaving, KeepsEachFilesPermissionBits) {
    TTempFolder folder;
    WriteOldPair(folder);
    // The modes are 0640 here and 0602 below. They differ, so giving both files the same mode
    // fails. Under the common umask 022 a new file could not get the others-write bit at creation,
    // so the mode has to be set explicitly.
    const fs::perms infMode =
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    const fs::perms nlrMode =
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_write;
    fs::permissions(folder.Inf(), infMode);
    fs::permissions(folder.Nlr(), nlrMode);

    ASSERT_TRUE(SaveMapPair(folder.Path(), {32, 20, GridWith({})}).Ok());

    EXPECT_EQ(ReadBytes(folder.Inf()), "32\r\n20\r\n");
    EXPECT_EQ(fs::status(folder.Inf()).permissions(), infMode);
    EXPECT_EQ(fs::status(folder.Nlr()).permissions(), nlrMode);
}

TEST(MapFileSaving, NewFilesGetTheUsualModeOfNewFiles) {
    TTempFolder folder;
    // A new file is normally 0666 without the umask's bits: 0666 with 027 taken away is 0640. The
    // umask belongs to the whole process, so it is put back before the assertion, which could
    // leave the test early.
    const mode_t previous = ::umask(027);
    const TResult<void> result = SaveMapPair(folder.Path(), {32, 20, GridWith({})});
    ::umask(previous);
    ASSERT_TRUE(result.Ok()) << result.Error();
    const fs::perms expected =
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    EXPECT_EQ(fs::status(folder.Inf()).permissions(), expected);
    EXPECT_EQ(fs::status(folder.Nlr()).permissions(), expected);
}
#endif

TEST(MapFileSaving, MissingFolderIsAnInvalidFilename) {
    TTempFolder folder;
    const TResult<void> result =
        SaveMapPair(folder.Path() / "no-such-folder", {32, 20, GridWith({})});
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(result.Error(), "Invalid filename");
    // The save must not create the missing folder, nor leave anything beside it.
    EXPECT_EQ(FolderListing(folder.Path()), std::set<std::string>{});
}

#ifndef _WIN32
TEST(MapFileSaving, WriteProtectedFolderRefusesAndKeepsThePair) {
    // Root passes the folder's permission check, so the save would succeed and there would be no
    // refusal to test.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into a read-only folder";
    }
    TTempFolder folder;
    WriteOldPair(folder);
    const TFileStamp inf = Stamp(folder.Inf());
    const TFileStamp nlr = Stamp(folder.Nlr());
    // Mode 0500 lets the folder be listed and entered, but no name in it can be created, renamed
    // or removed.
    fs::permissions(folder.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    const TResult<void> result = SaveMapPair(folder.Path(), {32, 20, GridWith({})});
    // Given back before the checks, because the temporary folder could not delete its files at the
    // end without write permission.
    fs::permissions(folder.Path(), fs::perms::owner_all);
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(result.Error(), "File access denied");
    ExpectUnchanged(folder.Inf(), inf);
    ExpectUnchanged(folder.Nlr(), nlr);
    EXPECT_EQ(FolderListing(folder.Path()), ThePairOnly);
}
#endif

// Here the folder is in place before the save begins, unlike in the failed-rename test, so the
// system's own write and flush will do. The error is the same.
TEST(MapFileSaving, FolderInPlaceOfAFileRefusesAndKeepsTheOther) {
    TTempFolder folder;
    WriteBytes(folder.Inf(), "32\r\n20\r\n");
    fs::create_directory(folder.Nlr());
    const TFileStamp inf = Stamp(folder.Inf());
    const TResult<void> result = SaveMapPair(folder.Path(), {32, 20, GridWith({})});
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(result.Error(), "I/O error " + std::to_string(EISDIR));
    // The stamp includes the inode, so "Map0.inf" must still be the same file and not a new one
    // with equal bytes.
    ExpectUnchanged(folder.Inf(), inf);
    EXPECT_TRUE(fs::is_directory(folder.Nlr()));
    // The listing compares names only, so the folder called "Map0.nlr" counts as one of the pair.
    EXPECT_EQ(FolderListing(folder.Path()), ThePairOnly);
}

} // namespace
} // namespace mapedit::testing
