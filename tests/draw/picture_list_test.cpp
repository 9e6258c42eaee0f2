// Tests for the picture lists: finding pictures by name, drawing with a colour
// key, the embedded set, and loading a set from its manifest and PNG files.
#include "draw/picture_list.h"

#include "draw/picture_loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace mapedit::testing {
namespace {

using ::testing::HasSubstr;

using TBytes = std::vector<unsigned char>;

// Encodes pixels as a PNG file. `format` is a PNG_FORMAT_* value; for a
// colour-mapped format `samples` holds indexes into `colormap` (RGB triples).
TBytes EncodePng(int width, int height, png_uint_32 format, const TBytes& samples,
                 const TBytes& colormap = {}) {
    // Zeroed first because libpng expects the fields not set here to be zero.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    // Three bytes make one palette entry, so the six bytes of the palette case give 2 entries.
    // Without a palette the count is 0 and a null map is passed.
    image.colormap_entries = static_cast<png_uint_32>(colormap.size() / 3);
    png_alloc_size_t size = 0;
    const void* map = colormap.empty() ? nullptr : colormap.data();
    // Called with no buffer, libpng only works out the size. The 0 before the samples keeps them
    // at 8 bits, and the 0 after them is a row stride meaning tightly packed rows.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, samples.data(), 0, map)) {
        // Marks the test as failed without stopping it; the caller goes on with an empty file.
        ADD_FAILURE() << "cannot size the PNG: " << image.message;
        return {};
    }
    TBytes png(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, samples.data(), 0, map)) {
        ADD_FAILURE() << "cannot encode the PNG: " << image.message;
        return {};
    }
    // The second call stores the number of bytes it wrote in `size`, so the buffer is cut to that.
    png.resize(size);
    return png;
}

// Copies the characters without a terminating zero, as a file would hold them.
TBytes Text(std::string_view text) {
    return TBytes(text.begin(), text.end());
}

// A set of files as the build would embed them, held by the test.
class TFiles {
public:
    // A second Put for the same path replaces the first. Returning the object lets calls be
    // chained.
    TFiles& Put(const std::string& path, TBytes data) {
        m_files[path] = std::move(data);
        return *this;
    }
    // The entries point into the bytes held by m_files, which stay unchanged during the call. The
    // map hands files over in path order, and capitals sort before small letters, so manifest.txt
    // comes after the pictures and the loader cannot count on meeting it first.
    TPictureSet Load() const {
        std::vector<TEmbeddedFile> files;
        for (const auto& [path, data] : m_files) {
            files.push_back({path, data.data(), data.size()});
        }
        return LoadPictureSet(files);
    }

private:
    std::map<std::string, TBytes> m_files;
};

// Builds one manifest line of seven fields separated by tabs, with the flag as 1 or 0 and the
// colour as a decimal number. The picture's file is found from the list and index: "DXImage" with
// index 1 goes with DXImage/001.png.
std::string ManifestLine(const std::string& list, int index, const std::string& name, int width,
                         int height, bool transparent, TColor color) {
    return list + "\t" + std::to_string(index) + "\t" + name + "\t" + std::to_string(width) + "\t" +
           std::to_string(height) + "\t" + (transparent ? "1" : "0") + "\t" +
           std::to_string(color) + "\n";
}

// ---------------------------------------------------------------------------------------------
// Find

struct TFindCase {
    const char* List;
    const char* Query;
    // The name as stored in the list, which may differ from the query in letter case.
    const char* Found; // nullptr: not found
};

// Any name other than the two tested here gives DXImage.
const TPictureList& ListNamed(const TPictureSet& set, std::string_view name) {
    return name == "ItemList"        ? set.ItemList
           : name == "DXImageCursor" ? set.DXImageCursor
                                     : set.DXImage;
}

TEST(PictureListTest, FindIgnoresLetterCaseCyrillicIncludedAndSearchesOneListOnly) {
    // The misses near the end show that a whole name must match: "47" does not find "47 - 52
    // none", and a trailing space or one letter too few or too many is a miss.
    const TFindCase cases[] = {
        {"DXImage", "Кирпич", "Кирпич"},
        {"DXImage", "кирпич", "Кирпич"},
        {"DXImage", "КИРПИЧ", "Кирпич"},
        {"DXImage", "ОгОнЬ2", "Огонь2"},
        {"DXImage", "ПУСТО", "пусто"},
        {"DXImage", "iiplayer", "IIPlayer"},
        {"DXImageCursor", "CURSOR1", "Cursor1"},
        {"DXImageCursor", "фон_ЛИНЕЙКА", "Фон_линейка"},
        {"DXImageCursor", "ФОН", "Фон"},
        {"ItemList", "47 - 52 NONE", "47 - 52 none"},
        {"ItemList", "22", "22"},
        {"ItemList", "47", nullptr},
        {"ItemList", "Cursor1", nullptr},
        {"DXImageCursor", "Кирпич", nullptr},
        {"DXImage", "Кирпичи", nullptr},
        {"DXImage", "Кирпич ", nullptr},
        {"DXImage", "Огонь4", nullptr},
        {"DXImageCursor", "Фон_линейк", nullptr},
        {"ItemList", "", nullptr},
    };
    const TPictureSet& set = EmbeddedPictures();
    for (const TFindCase& c : cases) {
        const TPictureList& list = ListNamed(set, c.List);
        SCOPED_TRACE(std::string(c.List) + " '" + c.Query + "'");
        if (c.Found) {
            const TPicture* found = list.TryFind(c.Query);
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->Name(), c.Found);
            // Compares addresses: both lookups must return the very picture held in the list, not
            // an equal copy.
            EXPECT_EQ(&list.Find(c.Query), found);
            continue;
        }
        EXPECT_EQ(list.TryFind(c.Query), nullptr);
        // Find reports a miss by throwing where TryFind returns null, and its message repeats the
        // query exactly as typed, without folding its case.
        try {
            list.Find(c.Query);
            ADD_FAILURE() << "found a picture";
        } catch (const TImageNotFound& error) {
            EXPECT_EQ(std::string(error.what()), "Image '" + std::string(c.Query) + "' not found");
        }
    }
}

TEST(PictureListTest, EveryRussianCapitalMatchesItsSmallLetter) {
    TPictureList list;
    // The 33 letters take 66 bytes in UTF-8, so this name is too long for the quick folding path,
    // while "ёлка" with 8 bytes is short enough for it.
    list.Add(TPicture("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ", 1, 1, false, clBlack, {0}));
    list.Add(TPicture("ёлка", 1, 1, false, clBlack, {0}));
    EXPECT_NE(list.TryFind("абвгдеёжзийклмнопрстуфхцчшщъыьэюя"), nullptr);
    EXPECT_EQ(list.Find("ЁЛКА").Name(), "ёлка");
    EXPECT_EQ(list.TryFind("елка"), nullptr) << "Ё is not Е";
}

// Lookups fold names along two paths: a quick one for short names of ASCII and two-byte
// Cyrillic, and the general one that folds the names of the list. Both must give the same
// small letter for every capital, in short names, at the quick path's longest name (32 bytes)
// and past it (33 bytes of ASCII, 34 of Cyrillic).
std::string Utf8(char32_t c) {
    // Handles code points up to U+07FF, which take at most two bytes. U+0410 gives 0xC0 | 0x10 =
    // 0xD0 and 0x80 | 0x10 = 0x90.
    std::string out;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
}

// Appends whole copies until at least `bytes` bytes are there, so a letter is never cut in half: a
// two-byte letter asked for 33 bytes gives 34. `text` must not be empty, or the loop would not
// end.
std::string Repeat(const std::string& text, std::size_t bytes) {
    std::string out;
    while (out.size() < bytes) {
        out += text;
    }
    return out;
}

TEST(PictureListTest, TheQuickAndTheGeneralFoldingAgreeOnEveryCapital) {
    struct TCapitals {
        char32_t First;
        char32_t Last;
        // Distance from one capital to the next: 2 where capitals and small letters alternate.
        char32_t Step;
        // What to add to a capital to get its small letter: 0x410 + 0x20 = 0x430, but 0x460 + 1 =
        // 0x461.
        char32_t ToSmall;
    };
    const TCapitals table[] = {
        {U'A', U'Z', 1, 0x20},   // Latin
        {0x410, 0x42F, 1, 0x20}, // А..Я
        {0x400, 0x40F, 1, 0x50}, // Ѐ..Џ, Ё among them
        {0x460, 0x47E, 2, 1},    // Ѡ..Ѿ, paired with the letter after each
    };
    for (const TCapitals& range : table) {
        for (char32_t capital = range.First; capital <= range.Last; capital += range.Step) {
            const std::string big = Utf8(capital);
            const std::string small = Utf8(capital + range.ToSmall);
            // A neighbour's small letter must never be taken for this one's.
            const std::string other = Utf8(capital + range.ToSmall + range.Step);
            // A single letter first, then lengths below, at and above the quick path's limit of 32
            // bytes, and one far beyond it.
            for (const std::size_t bytes : {big.size(), std::size_t{10}, std::size_t{32},
                                            std::size_t{33}, std::size_t{34}, std::size_t{80}}) {
                const std::string query = Repeat(big, bytes);
                const std::string name = Repeat(small, bytes);
                SCOPED_TRACE("U+" + std::to_string(static_cast<unsigned>(capital)) + ", " +
                             std::to_string(query.size()) + " bytes");
                TPictureList list;
                // Added before the right picture, so a fold that went one letter too far would
                // meet this name first and return the wrong picture.
                list.Add(TPicture(Repeat(other, bytes), 1, 1, false, clBlack, {0}));
                list.Add(TPicture(name, 1, 1, false, clBlack, {0}));
                const TPicture* found = list.TryFind(query);
                ASSERT_NE(found, nullptr);
                EXPECT_EQ(found->Name(), name);
                // Checks FoldCase by itself too, so a failure shows whether the fold or the lookup
                // is at fault.
                EXPECT_EQ(FoldCase(query), FoldCase(name));
                EXPECT_EQ(list.TryFind(name), found) << "a name finds itself";
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing

// A transparent colour is matched in the display format: colours that become
// the same 16-bit pixel are all left out.
struct TColourKeyCase {
    // Also becomes the last part of the test's name, where GoogleTest accepts letters, digits and
    // underscores, so it holds no spaces.
    const char* Title;
    TColor Key;
    bool Transparent;
    // Colour of the picture's single pixel, 0 to 255 per channel.
    int Red;
    int Green;
    int Blue;
    // Whether the pixel is expected in the buffer; otherwise the background must still be there.
    bool Drawn;
};

// GoogleTest calls this to show the parameter in its messages. It is found through the namespace
// of its argument, so it has to stay in the same namespace as the struct.
void PrintTo(const TColourKeyCase& c, std::ostream* os) {
    *os << c.Title;
}

class PictureColourKeyTest : public ::testing::TestWithParam<TColourKeyCase> {};

// Sends a 1 x 1 picture through the manifest, the PNG decoder and Draw, so the key is tested on
// the path real pictures take.
TEST_P(PictureColourKeyTest, LeavesOutPixelsOfTheTransparentColourInRgb565) {
    const TColourKeyCase& c = GetParam();
    TFiles files;
    files.Put("manifest.txt", Text(ManifestLine("DXImage", 0, "Probe", 1, 1, c.Transparent, c.Key)))
        .Put("DXImage/000.png",
             EncodePng(1, 1, PNG_FORMAT_RGB,
                       {static_cast<unsigned char>(c.Red), static_cast<unsigned char>(c.Green),
                        static_cast<unsigned char>(c.Blue)}));
    const TPictureSet set = files.Load();
    const TPicture& picture = set.DXImage.Find("Probe");

    // Differs from every colour the cases expect to be drawn, so a skipped pixel cannot pass for a
    // drawn one.
    constexpr std::uint16_t Background = 0x0841;
    TBackBuffer buffer;
    buffer.Fill(Background);
    picture.Draw(buffer, 5, 7);
    EXPECT_EQ(buffer.At(5, 7), c.Drawn ? ToRgb565(c.Red, c.Green, c.Blue) : Background);
}

// The 16-bit format keeps the top 5 bits of red and blue and the top 6 of green. With the fuchsia
// key, 250 and 252 become 31 like 255, and green 3 becomes 0, so the pixel is left out; green 4
// becomes 1 and the pixel is drawn. Under the black key, 7 becomes 0 but 8 becomes 1.
const TColourKeyCase ColourKeyCases[] = {
    {"TheKeyItself", clFuchsia, true, 255, 0, 255, false},
    {"SameIn16Bits", clFuchsia, true, 250, 3, 252, false},
    {"DifferentIn16Bits", clFuchsia, true, 255, 4, 255, true},
    {"BlueKeyHasBlueInTheHighByte", clBlue, true, 0, 0, 255, false},
    {"RedUnderABlueKey", clBlue, true, 255, 0, 0, true},
    {"RulerKeySameIn16Bits", RGB(255, 255, 128), true, 252, 255, 135, false},
    {"OpaquePictureDrawsItsKeyColour", clFuchsia, false, 255, 0, 255, true},
    {"BlackKey", clBlack, true, 7, 3, 7, false},
    {"NearBlackUnderABlackKey", clBlack, true, 8, 0, 0, true},
};
INSTANTIATE_TEST_SUITE_P(Cases, PictureColourKeyTest, ::testing::ValuesIn(ColourKeyCases),
                         [](const auto& info) { return std::string(info.param.Title); });

TEST(PictureTest, DrawsOnlyFrameZeroClippedAtTheScreenEdges) {
    // 4 x 3 with the key in the middle of the first row, so rows are drawn in two
    // runs.
    const std::uint16_t key = ToRgb565(clFuchsia);
    // Row by row. The second key pixel ends the last row, so a run that stops at the picture's
    // edge is covered as well.
    const std::vector<std::uint16_t> pixels = {1, key, 3, 4, 5, 6, 7, 8, 9, 10, 11, key};
    const TPicture picture("Clip", 4, 3, true, clFuchsia, pixels);
    struct TCase {
        int X;
        int Y;
        int Frame;
    };
    // The screen is 1024 x 768. At (-1, -2) only the last row shows, without its first pixel: 10
    // and 11 land at (0, 0) and (1, 0), and the key after them leaves the background. (1021, 766)
    // keeps 3 columns and 2 rows. At x = -4 or y = 768 the picture is just off the screen, and the
    // offsets of 100000 lie far outside it. Frames 1 and -1 must draw nothing.
    const TCase cases[] = {
        {10, 20, 0},    {-1, -2, 0},  {-3, 0, 0},    {1021, 766, 0},
        {1023, 100, 0}, {-4, 100, 0}, {100, 768, 0}, {-100000, 5, 0},
        {5, 100000, 0}, {10, 20, 1},  {10, 20, -1},
    };
    constexpr std::uint16_t Background = 0x0841;
    for (const TCase& c : cases) {
        // A fresh buffer for each case, so that pixels of an earlier one cannot be mistaken for
        // this one's.
        TBackBuffer buffer;
        buffer.Fill(Background);
        picture.Draw(buffer, c.X, c.Y, c.Frame);
        for (int y = 0; y < ScreenHeight; ++y) {
            for (int x = 0; x < ScreenWidth; ++x) {
                // Works back from each screen pixel to the picture, and so checks the entire
                // screen: a pixel written in a wrong place fails just like a missing one.
                const int px = x - c.X;
                const int py = y - c.Y;
                std::uint16_t expected = Background;
                if (c.Frame == 0 && px >= 0 && px < 4 && py >= 0 && py < 3 &&
                    picture.Pixel(px, py) != key) {
                    expected = picture.Pixel(px, py);
                }
                ASSERT_EQ(buffer.At(x, y), expected)
                    << "at (" << x << ", " << y << ") drawing frame " << c.Frame << " at (" << c.X
                    << ", " << c.Y << ")";
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The embedded set

TEST(EmbeddedPicturesTest, HoldsTheThreeListsWithTheirPictures) {
    const TPictureSet& set = EmbeddedPictures();
    EXPECT_EQ(set.ItemList.Count(), 56u);
    EXPECT_EQ(set.DXImageCursor.Count(), 16u);
    EXPECT_EQ(set.DXImage.Count(), 203u);

    // The full lists are checked against the asset files; here, that the build's
    // embedded set arrives with positions, sizes and colour keys intact.
    struct TRow {
        const char* List;
        std::size_t Index;
        const char* Name;
        int Width;
        int Height;
        bool Transparent;
        TColor Color;
    };
    // Index and name are separate things: index 55 of ItemList is named "60", and Door2 stands
    // before Door1. The rows for 55 and 202 are the last pictures of their lists.
    const TRow rows[] = {
        {"ItemList", 0, "0", 34, 42, true, clFuchsia},
        {"ItemList", 22, "22", 34, 42, true, clBlue},
        {"ItemList", 47, "47 - 52 none", 34, 34, true, clFuchsia},
        {"ItemList", 55, "60", 34, 34, true, clFuchsia},
        {"DXImageCursor", 0, "Cursor1", 24, 24, true, clFuchsia},
        {"DXImageCursor", 5, "Фон_линейка", 32, 32, true, RGB(255, 255, 128)},
        {"DXImageCursor", 7, "PanelEdit", 1024, 128, false, 16422725},
        {"DXImageCursor", 9, "But1P", 32, 32, true, RGB(69, 151, 250)},
        {"DXImage", 0, "Кирпич", 32, 32, false, clGray},
        {"DXImage", 107, "Door2", 32, 32, true, clWhite},
        {"DXImage", 108, "Door1", 32, 32, true, clWhite},
        {"DXImage", 132, "пусто", 34, 34, true, clYellow},
        {"DXImage", 202, "LBulets9", 32, 32, true, clFuchsia},
    };
    for (const TRow& row : rows) {
        const TPictureList& list = ListNamed(set, row.List);
        // Ends the test before Item is called with a position past the end of the list.
        ASSERT_LT(row.Index, list.Count());
        const TPicture& picture = list.Item(row.Index);
        SCOPED_TRACE(std::string(row.List) + " " + std::to_string(row.Index));
        EXPECT_EQ(picture.Name(), row.Name);
        EXPECT_EQ(picture.Width(), row.Width);
        EXPECT_EQ(picture.Height(), row.Height);
        EXPECT_EQ(picture.Transparent(), row.Transparent);
        // Checked for opaque pictures too: the colour is kept from the manifest even when the flag
        // says it is not used.
        EXPECT_EQ(picture.TransparentColor(), row.Color);
    }
}

// ---------------------------------------------------------------------------------------------
// Loading a set

TEST(PictureLoaderTest, LoadsEveryListFromTheManifestInOrder) {
    // The heading that starts with # and the empty line must be skipped. The lines of the three
    // lists are mixed on purpose; each list counts its own indexes from 0.
    const std::string manifest = "# list\tindex\tname\twidth\theight\ttransparent\tcolour\n"
                                 "\n" +
                                 ManifestLine("DXImage", 0, "Кирпич", 2, 1, false, clGray) +
                                 ManifestLine("ItemList", 0, "0", 1, 2, true, clFuchsia) +
                                 ManifestLine("DXImage", 1, "Лестница", 1, 1, true, 8453888) +
                                 ManifestLine("DXImageCursor", 0, "Cursor1", 1, 1, true, clFuchsia);
    TFiles files;
    files.Put("manifest.txt", Text(manifest))
        .Put("DXImage/000.png", EncodePng(2, 1, PNG_FORMAT_RGB, {255, 0, 0, 0, 0, 255}))
        .Put("DXImage/001.png", EncodePng(1, 1, PNG_FORMAT_RGB, {0, 255, 128}))
        .Put("ItemList/000.png", EncodePng(1, 2, PNG_FORMAT_RGB, {255, 0, 255, 1, 2, 3}))
        .Put("DXImageCursor/000.png", EncodePng(1, 1, PNG_FORMAT_RGB, {9, 9, 9}));
    const TPictureSet set = files.Load();

    ASSERT_EQ(set.DXImage.Count(), 2u);
    ASSERT_EQ(set.ItemList.Count(), 1u);
    ASSERT_EQ(set.DXImageCursor.Count(), 1u);
    const TPicture& brick = set.DXImage.Item(0);
    EXPECT_EQ(brick.Name(), "Кирпич");
    EXPECT_EQ(brick.Width(), 2);
    EXPECT_EQ(brick.Height(), 1);
    EXPECT_FALSE(brick.Transparent());
    EXPECT_EQ(brick.TransparentColor(), clGray);
    // Pure red fills the top five bits, 0xF800, and pure blue the bottom five, 0x001F.
    EXPECT_EQ(brick.Pixel(0, 0), 0xF800);
    EXPECT_EQ(brick.Pixel(1, 0), 0x001F);
    const TPicture& ladder = set.DXImage.Item(1);
    EXPECT_EQ(ladder.Name(), "Лестница");
    EXPECT_TRUE(ladder.Transparent());
    // 8453888 is 0x80FF00, with blue in the high byte: red 0, green 255, blue 128, the same colour
    // as the pixel encoded for this picture above.
    EXPECT_EQ(ladder.TransparentColor(), 8453888u);
    EXPECT_EQ(set.ItemList.Find("0").Pixel(0, 1), ToRgb565(1, 2, 3));
    EXPECT_EQ(set.DXImageCursor.Find("cursor1").Pixel(0, 0), ToRgb565(9, 9, 9));
}

struct TDecodeCase {
    const char* Title;
    // Decides how Samples is read: three bytes a pixel for RGB, four with alpha, and one for grey
    // or a palette index.
    png_uint_32 Format;
    TBytes Samples;
    TBytes Colormap;
    // The two pixels of the 2 x 1 image in display format, left one first.
    std::vector<std::uint16_t> Expected;
};

void PrintTo(const TDecodeCase& c, std::ostream* os) {
    *os << c.Title;
}

class DecodePngTest : public ::testing::TestWithParam<TDecodeCase> {};

TEST_P(DecodePngTest, GivesRgb565PixelsForEveryLayout) {
    const TDecodeCase& c = GetParam();
    const TBytes png = EncodePng(2, 1, c.Format, c.Samples, c.Colormap);
    // Filled in by DecodePng; starting at 0 makes sure the sizes checked below come from the file.
    int width = 0;
    int height = 0;
    const std::vector<std::uint16_t> pixels = DecodePng(png.data(), png.size(), width, height, "x");
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 1);
    EXPECT_EQ(pixels, c.Expected);
}

// In the palette case the samples 1 and 0 pick the second entry first, so the expected colours
// stand in the opposite order to the palette. In the alpha case the half-transparent green must
// come out as full green, 0x07E0.
const TDecodeCase DecodeCases[] = {
    {"Rgb", PNG_FORMAT_RGB, {255, 0, 0, 0, 0, 255}, {}, {0xF800, 0x001F}},
    // The alpha channel is dropped, not blended: pictures are opaque except for
    // their key.
    {"RgbaDropsAlpha", PNG_FORMAT_RGBA, {255, 0, 0, 0, 0, 255, 0, 128}, {}, {0xF800, 0x07E0}},
    {"Grey", PNG_FORMAT_GRAY, {128, 255}, {}, {ToRgb565(128, 128, 128), 0xFFFF}},
    {"Palette",
     PNG_FORMAT_RGB_COLORMAP,
     {1, 0},
     {10, 20, 30, 200, 100, 50},
     {ToRgb565(200, 100, 50), ToRgb565(10, 20, 30)}},
};
INSTANTIATE_TEST_SUITE_P(Cases, DecodePngTest, ::testing::ValuesIn(DecodeCases),
                         [](const auto& info) { return std::string(info.param.Title); });

struct TLoadFailureCase {
    const char* Title;
    // Makes the second picture's file, or nothing to leave it out.
    std::optional<TBytes> (*SecondFile)();
    // Pieces of text that must each appear in the error message, besides the picture's name.
    std::vector<std::string> MessageParts;
};

void PrintTo(const TLoadFailureCase& c, std::ostream* os) {
    *os << c.Title;
}

class PictureLoadFailureTest : public ::testing::TestWithParam<TLoadFailureCase> {};

// Loads a set with one good and one faulty picture. The error must name the faulty one and not the
// good one, so that the message leads to the file at fault.
TEST_P(PictureLoadFailureTest, NamesThePictureThatFailed) {
    const TLoadFailureCase& c = GetParam();
    // The first picture is fine; the second, "Огонь0", is the faulty one.
    const std::string manifest = ManifestLine("DXImage", 0, "Кирпич", 2, 1, false, clGray) +
                                 ManifestLine("DXImage", 1, "Огонь0", 2, 1, true, clWhite);
    TFiles files;
    files.Put("manifest.txt", Text(manifest))
        .Put("DXImage/000.png", EncodePng(2, 1, PNG_FORMAT_RGB, {1, 2, 3, 4, 5, 6}));
    // No value leaves the file out although the manifest lists it. An empty vector is different:
    // the file is there with zero bytes, and that gives another message.
    if (const std::optional<TBytes> second = c.SecondFile()) {
        files.Put("DXImage/001.png", *second);
    }
    try {
        files.Load();
        // Reached only when Load did not throw. An exception of another type is not caught below
        // and fails the test as well.
        ADD_FAILURE() << "the set loaded";
    } catch (const TPictureLoadError& error) {
        const std::string message = error.what();
        EXPECT_THAT(message, HasSubstr("'Огонь0'"));
        EXPECT_THAT(message, ::testing::Not(HasSubstr("Кирпич")));
        for (const std::string& part : c.MessageParts) {
            EXPECT_THAT(message, HasSubstr(part));
        }
    }
}

// The lambdas capture nothing, so they convert to the plain function pointer in the struct, and
// each file is built when its test runs, not when this table is set up.
const TLoadFailureCase LoadFailureCases[] = {
    {"MissingFromTheSet", [] { return std::optional<TBytes>(); }, {"missing"}},
    {"NotAPng",
     [] {
         return std::optional<TBytes>({'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0});
     },
     {"not a PNG"}},
    {"EmptyFile", [] { return std::optional<TBytes>(TBytes{}); }, {"not a PNG"}},
    {"Truncated",
     [] {
         TBytes png = EncodePng(2, 1, PNG_FORMAT_RGB, {1, 2, 3, 4, 5, 6});
         // Half the file still holds the 8 bytes of the PNG signature, so it gets past the "not a
         // PNG" check and fails in decoding.
         png.resize(png.size() / 2);
         return std::optional<TBytes>(png);
     },
     {"does not decode"}},
    {"SizeMismatch",
     [] {
         // A valid PNG that is one pixel wider than the manifest says; the message must give both
         // sizes.
         return std::optional<TBytes>(EncodePng(3, 1, PNG_FORMAT_RGB, {1, 2, 3, 4, 5, 6, 7, 8, 9}));
     },
     {"3 x 1", "2 x 1"}},
};
INSTANTIATE_TEST_SUITE_P(Cases, PictureLoadFailureTest, ::testing::ValuesIn(LoadFailureCases),
                         [](const auto& info) { return std::string(info.param.Title); });

// The picture file itself is valid, but without a manifest nothing gives its name or size, so
// loading must fail instead of returning an empty set.
TEST(PictureLoaderTest, ASetWithoutAManifestFails) {
    TFiles files;
    files.Put("DXImage/000.png", EncodePng(1, 1, PNG_FORMAT_RGB, {1, 2, 3}));
    EXPECT_THROW(files.Load(), TPictureLoadError);
}

} // namespace
} // namespace mapedit::testing
