// The committed pictures as the editor will draw them: files that decode to their size,
// colour keys that leave figures whole after conversion to RGB565, series whose frames
// differ, icons that tell their objects apart, pointers and cursors that fit their use.
#include "asset_files.h"

#include <gtest/gtest.h>

#include <queue>
#include <string>
#include <vector>

using namespace AssetFiles;

namespace {

bool IsKey(const ManifestLine& line, Rgb c) {
    return ToRgb565(c) == ToRgb565(FromTColor(line.TransparentColor));
}

// Describes what is wrong with the key pixels of a transparent picture, or "".
// - Some pixel is the key itself: the picture has a transparent part.
// - Every pixel that vanishes after conversion to RGB565 is exactly the key: a figure
//   colour that merely converts to it would punch holes into the figure.
// - A transparent region cut off from the border is a deliberate opening (between ladder
//   rungs, inside a ring), so it holds at least a 2 x 2 block; a lone key speck inside a
//   figure does not.
std::string KeyFault(const ManifestLine& line, const Picture& p) {
    const Rgb key = FromTColor(line.TransparentColor);
    bool anyKey = false;
    for (int y = 0; y < p.Height; ++y)
        for (int x = 0; x < p.Width; ++x) {
            const Rgb c = p.At(x, y);
            if (IsKey(line, c) && !(c == key))
                return "figure pixel at (" + std::to_string(x) + ", " + std::to_string(y) +
                       ") converts to the key";
            anyKey = anyKey || c == key;
        }
    if (!anyKey)
        return "no transparent pixel at all";

    std::vector<int> region(p.Pixels.size(), -1);
    int regions = 0;
    for (int start = 0; start < static_cast<int>(p.Pixels.size()); ++start) {
        if (region[static_cast<size_t>(start)] >= 0 ||
            !(p.Pixels[static_cast<size_t>(start)] == key))
            continue;
        std::vector<int> members;
        std::queue<int> todo;
        todo.push(start);
        region[static_cast<size_t>(start)] = regions;
        bool touchesBorder = false;
        while (!todo.empty()) {
            const int at = todo.front();
            todo.pop();
            members.push_back(at);
            const int x = at % p.Width;
            const int y = at / p.Width;
            touchesBorder |= x == 0 || y == 0 || x == p.Width - 1 || y == p.Height - 1;
            const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& n : next) {
                if (n[0] < 0 || n[1] < 0 || n[0] >= p.Width || n[1] >= p.Height)
                    continue;
                const int i = n[1] * p.Width + n[0];
                if (region[static_cast<size_t>(i)] < 0 && p.Pixels[static_cast<size_t>(i)] == key) {
                    region[static_cast<size_t>(i)] = regions;
                    todo.push(i);
                }
            }
        }
        if (!touchesBorder) {
            bool block = false;
            for (int at : members) {
                const int x = at % p.Width;
                const int y = at / p.Width;
                if (x + 1 < p.Width && y + 1 < p.Height && p.At(x + 1, y) == key &&
                    p.At(x, y + 1) == key && p.At(x + 1, y + 1) == key)
                    block = true;
            }
            if (!block)
                return "stray transparent pixel inside the figure at (" +
                       std::to_string(start % p.Width) + ", " + std::to_string(start / p.Width) +
                       ")";
        }
        ++regions;
    }
    return {};
}

TEST(Pictures, EveryFileIsAPlainRgbPngOfItsSize) {
    for (const ManifestLine& line : Manifest()) {
        const std::string path = PicturePath(AssetsDir(), line);
        SCOPED_TRACE(path + " (" + line.Name + ")");
        std::string error;
        const auto picture = ReadPicture(path, error);
        ASSERT_TRUE(picture) << error;
        EXPECT_EQ(picture->Width, line.Width);
        EXPECT_EQ(picture->Height, line.Height);
        // No time stamps or text: the same drawing always gives the same bytes.
        for (const std::string& chunk : ChunkTypes(path))
            EXPECT_TRUE(chunk == "IHDR" || chunk == "IDAT" || chunk == "IEND") << chunk;
    }
}

TEST(Pictures, TransparentColoursLeaveFiguresWhole) {
    int checked = 0;
    for (const ManifestLine& line : Manifest()) {
        if (!line.Transparent)
            continue;
        ++checked;
        EXPECT_EQ(KeyFault(line, PictureOf(line)), "") << line.List << "/" << line.Name;
    }
    EXPECT_GT(checked, 200);
}

TEST(Pictures, KeyFaultFindsTheTraps) {
    // Small fixtures for the faults the check above must catch.
    ManifestLine white{"DXImage", 0, "fixture", 4, 4, true, 16777215};
    const Rgb W{255, 255, 255};
    const Rgb Ink{34, 32, 52};
    Picture ring{4, 4, {W, W, W, W, W, Ink, Ink, W, W, Ink, Ink, W, W, W, W, W}};
    EXPECT_EQ(KeyFault(white, ring), "");

    Picture nearWhite = ring;
    nearWhite.Pixels[5] = {250, 253, 249}; // converts to white on a 16-bit screen
    EXPECT_NE(KeyFault(white, nearWhite), "");

    Picture noBackground{2, 2, {Ink, Ink, Ink, Ink}};
    EXPECT_NE(KeyFault(white, noBackground), "");

    // A white speck in the middle of a dark figure.
    Picture speck{5, 5, std::vector<Rgb>(25, Ink)};
    speck.Pixels[0] = W;
    speck.Pixels[12] = W;
    EXPECT_NE(KeyFault(white, speck), "");
}

// Every frame of each animated series differs from every other frame.
TEST(Pictures, SeriesFramesAllDiffer) {
    struct Series {
        const char* Base;
        int Frames;
    };
    const Series series[] = {
        {"Огонь", 4},    {"Ключ", 8},     {"Жизнь", 4},  {"Turel", 4},   {"Press", 15},
        {"ShokV", 7},    {"ShokH", 7},    {"Mine", 18},  {"Ghost", 4},   {"Disk", 11},
        {"IPort", 3},    {"IIPort", 3},   {"IFlag", 3},  {"IIFlag", 3},  {"Lamp", 11},
        {"Circular", 3}, {"ShootGun", 4}, {"Bulets", 7}, {"Silver", 11}, {"Gold", 11},
        {"Crown", 11},   {"Automat", 4},  {"Laser", 4},  {"ABulets", 8}, {"LBulets", 10}};
    for (const Series& s : series) {
        for (int a = 0; a < s.Frames; ++a)
            for (int b = a + 1; b < s.Frames; ++b) {
                const std::string name = s.Base;
                EXPECT_FALSE(PictureOf(Find("DXImage", name + std::to_string(a))) ==
                             PictureOf(Find("DXImage", name + std::to_string(b))))
                    << name << a << " and " << name << b << " are the same picture";
            }
    }
}

// Objects that share a caption (or a map picture) still have icons that tell them apart,
// and no object's icon is the empty-slot icon.
TEST(Pictures, IconsTellTheirObjectsApart) {
    const std::vector<std::vector<int>> groups = {
        {9, 10, 11},  {12, 13}, {16, 17},     {20, 21}, {23, 24, 25, 26, 27, 28, 29, 30},
        {39, 44, 46}, {31, 32}, {33, 34, 35}, {36, 37}};
    for (const auto& group : groups)
        for (size_t a = 0; a < group.size(); ++a)
            for (size_t b = a + 1; b < group.size(); ++b)
                EXPECT_FALSE(PictureOf(Find("ItemList", std::to_string(group[a]))) ==
                             PictureOf(Find("ItemList", std::to_string(group[b]))))
                    << "icons " << group[a] << " and " << group[b];
    const Picture& empty = PictureOf(Find("ItemList", "0"));
    for (int code = 1; code <= 46; ++code)
        EXPECT_FALSE(PictureOf(Find("ItemList", std::to_string(code))) == empty) << code;
}

// The 34 x 42 icons carry their caption on an opaque strip along the bottom 8 rows.
TEST(Pictures, IconsHaveACaptionStrip) {
    for (int code = 0; code <= 46; ++code) {
        const ManifestLine& line = Find("ItemList", std::to_string(code));
        const Picture& p = PictureOf(line);
        SCOPED_TRACE("icon " + line.Name);
        ASSERT_EQ(p.Height, 42);
        const Rgb strip = p.At(0, 34);
        int ink = 0;
        for (int y = 34; y < 42; ++y)
            for (int x = 0; x < 34; ++x) {
                EXPECT_FALSE(IsKey(line, p.At(x, y)))
                    << "transparent caption pixel " << x << "," << y;
                ink += p.At(x, y) == strip ? 0 : 1;
            }
        EXPECT_GT(ink, 10) << "no caption text";
    }
}

TEST(Pictures, TabButtonsShowActiveAndPassiveApart) {
    for (int n = 1; n <= 4; ++n) {
        const std::string number = std::to_string(n);
        EXPECT_FALSE(PictureOf(Find("DXImageCursor", "But" + number + "A")) ==
                     PictureOf(Find("DXImageCursor", "But" + number + "P")))
            << "tab " << n;
        if (n > 1) {
            EXPECT_FALSE(PictureOf(Find("DXImageCursor", "But" + number + "P")) ==
                         PictureOf(Find("DXImageCursor", "But1P")))
                << "tab " << n << " looks like tab 1";
        }
    }
}

TEST(Pictures, PointersHaveTheirTipAtTheHotSpot) {
    for (const char* name : {"Cursor1", "Cursor2", "Cursor3"}) {
        const ManifestLine& line = Find("DXImageCursor", name);
        const Picture& p = PictureOf(line);
        EXPECT_FALSE(IsKey(line, p.At(0, 0))) << name << ": the top-left pixel must be drawn";
        // The arrow leans right and down from its tip: the opposite corner is clear.
        EXPECT_TRUE(IsKey(line, p.At(p.Width - 1, 0))) << name;
        EXPECT_TRUE(IsKey(line, p.At(0, p.Height - 1))) << name;
    }
    EXPECT_FALSE(PictureOf(Find("DXImageCursor", "Cursor1")) ==
                 PictureOf(Find("DXImageCursor", "Cursor2")));
}

TEST(Pictures, CellCursorAndRulerLeaveTheCellVisible) {
    const ManifestLine& cursorLine = Find("DXImageCursor", "PositionCur");
    const Picture& cursor = PictureOf(cursorLine);
    const ManifestLine& rulerLine = Find("DXImageCursor", "Фон_линейка");
    const Picture& ruler = PictureOf(rulerLine);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool edge = x == 0 || y == 0 || x == 31 || y == 31;
            const bool inner = x >= 4 && y >= 4 && x <= 27 && y <= 27;
            if (edge) {
                EXPECT_FALSE(IsKey(cursorLine, cursor.At(x, y)))
                    << "cursor frame " << x << "," << y;
            }
            if (inner) {
                EXPECT_TRUE(IsKey(cursorLine, cursor.At(x, y)))
                    << "cursor inside " << x << "," << y;
            }
            // The ruler draws a line along the top and left edge only.
            EXPECT_EQ(IsKey(rulerLine, ruler.At(x, y)), x != 0 && y != 0)
                << "ruler " << x << "," << y;
        }
}

TEST(Pictures, BackdropIsQuietAndDark) {
    const ManifestLine& line = Find("DXImageCursor", "Фон");
    for (const Rgb& c : PictureOf(line).Pixels)
        if (!IsKey(line, c)) {
            EXPECT_LT(0.2126 * c.R + 0.7152 * c.G + 0.0722 * c.B, 80.0);
        }
}

} // namespace
