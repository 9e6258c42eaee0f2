// The manifest against the three picture lists: names, order, sizes, flags, colours.
#include "asset_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace AssetFiles;

namespace {

// Keys are in TColor order with red in the lowest byte, as the manifest stores them. Blue is
// 0xFF0000 and Yellow is 0x00FFFF, the reverse of the usual RGB notation; Fuchsia reads the same
// both ways.
constexpr std::uint32_t Fuchsia = 16711935;
constexpr std::uint32_t Blue = 16711680;
constexpr std::uint32_t White = 16777215;
constexpr std::uint32_t Black = 0;
constexpr std::uint32_t Silver = 12632256;
constexpr std::uint32_t Gray = 8421504;
constexpr std::uint32_t Yellow = 65535;
constexpr std::uint32_t PaleYellow = 8454143;
constexpr std::uint32_t SpringGreen = 8453888;
// 0xFA9745, so red 69, green 151 and blue 250.
constexpr std::uint32_t PanelBlue = 16422725;
constexpr std::uint32_t Navy = 7929856;

// A row of the lists: one picture, or a series base0..base(Frames-1) when Frames > 0.
struct Row {
    const char* Name;
    // Zero still means one picture, named without a number; a count of 1 would add a "0" to the
    // name.
    int Frames;
    int Width;
    int Height;
    bool Transparent;
    // Compared for opaque pictures too, so it has to be right even where Transparent is false.
    std::uint32_t Key;
};

// Row order is the expected index: Cursor1 is 0 and But4P is 15. Moving a row changes the expected
// index of those after it.
const Row CursorRows[] = {
    {"Cursor1", 0, 24, 24, true, Fuchsia},  {"Cursor2", 0, 24, 24, true, Fuchsia},
    {"Cursor3", 0, 16, 16, true, Fuchsia},  {"PositionCur", 0, 32, 32, true, Fuchsia},
    {"Фон", 0, 10, 18, true, Fuchsia},      {"Фон_линейка", 0, 32, 32, true, PaleYellow},
    {"PanelLabel", 0, 32, 32, false, Navy}, {"PanelEdit", 0, 1024, 128, false, PanelBlue},
    {"But1A", 0, 32, 32, false, PanelBlue}, {"But1P", 0, 32, 32, true, PanelBlue},
    {"But2A", 0, 32, 32, false, Navy},      {"But2P", 0, 32, 32, false, Navy},
    {"But3A", 0, 32, 32, false, Navy},      {"But3P", 0, 32, 32, false, Navy},
    {"But4A", 0, 32, 32, false, Navy},      {"But4P", 0, 32, 32, false, Navy},
};

// A series counts up from 0 and shares one size, flag and key. The doors are separate rows because
// Door2 comes before Door1, and T1 to T8 because their flags and keys differ. With the series
// expanded, the table stands for 203 pictures.
const Row ImageRows[] = {
    {"Кирпич", 0, 32, 32, false, Gray},       {"Лестница", 0, 32, 32, true, SpringGreen},
    {"Бетон", 0, 32, 32, true, Black},        {"Железо", 0, 32, 32, true, Silver},
    {"Огонь", 4, 32, 32, true, White},        {"Ключ", 8, 32, 32, true, White},
    {"Жизнь", 4, 32, 32, true, White},        {"Turel", 4, 32, 32, true, Fuchsia},
    {"Tros", 4, 32, 32, true, White},         {"Shipy", 0, 32, 32, true, White},
    {"ShipyBlood", 0, 32, 32, true, White},   {"Press", 15, 32, 32, true, Fuchsia},
    {"ShokV", 7, 32, 32, true, Fuchsia},      {"ShokH", 7, 32, 32, true, Fuchsia},
    {"Mine", 18, 32, 32, true, Fuchsia},      {"Ghost", 4, 32, 32, true, Fuchsia},
    {"Disk", 11, 32, 32, true, Black},        {"T1", 0, 32, 32, false, Black},
    {"T2", 0, 32, 32, false, Black},          {"T3", 0, 32, 32, false, Black},
    {"T4", 0, 32, 32, false, Black},          {"T5", 0, 32, 32, true, White},
    {"T6", 0, 32, 32, true, White},           {"T7", 0, 32, 32, true, White},
    {"T8", 0, 32, 32, false, Black},          {"IPort", 3, 32, 32, true, Fuchsia},
    {"IIPort", 3, 32, 32, true, Fuchsia},     {"Door0", 0, 32, 32, true, White},
    {"Door2", 0, 32, 32, true, White},        {"Door1", 0, 32, 32, true, White},
    {"IFlag", 3, 32, 32, true, White},        {"IIFlag", 3, 32, 32, true, White},
    {"Lamp", 11, 32, 32, true, White},        {"Circular", 3, 32, 32, true, Fuchsia},
    {"SceletRest", 0, 32, 32, true, Fuchsia}, {"IPlayer", 0, 32, 32, true, SpringGreen},
    {"IIPlayer", 0, 32, 32, true, Fuchsia},   {"пусто", 0, 34, 34, true, Yellow},
    {"ShootGun", 4, 32, 32, true, Fuchsia},   {"Bulets", 7, 32, 32, true, White},
    {"Silver", 11, 32, 32, true, Black},      {"Gold", 11, 32, 32, true, Fuchsia},
    {"Crown", 11, 32, 32, true, Fuchsia},     {"Automat", 4, 32, 32, true, Fuchsia},
    {"Laser", 4, 32, 32, true, Fuchsia},      {"ABulets", 8, 32, 32, true, Fuchsia},
    {"LBulets", 10, 32, 32, true, Fuchsia},
};

void Append(std::vector<ManifestLine>& lines, const char* list, const Row& row) {
    auto add = [&](const std::string& name) {
        // Numbering continues from the last line and restarts at 0 when the list name changes, so
        // all rows of one list must be appended in a single run.
        const int index = lines.empty() || lines.back().List != list ? 0 : lines.back().Index + 1;
        lines.push_back({list, index, name, row.Width, row.Height, row.Transparent, row.Key});
    };
    if (row.Frames == 0)
        add(row.Name);
    // Does nothing for a single picture. "Огонь" with 4 frames follows four single pictures, so
    // Огонь0 to Огонь3 take indices 4 to 7.
    for (int f = 0; f < row.Frames; ++f)
        add(row.Name + std::to_string(f));
}

std::vector<ManifestLine> ExpectedLines() {
    std::vector<ManifestLine> lines;
    for (const Row& row : CursorRows)
        Append(lines, "DXImageCursor", row);
    // Item codes whose key is blue; the other items use fuchsia.
    const std::vector<int> blueKeyed = {22, 36, 38, 39, 43, 44, 45, 46};
    for (int code = 0; code <= 46; ++code) {
        const bool blue = std::find(blueKeyed.begin(), blueKeyed.end(), code) != blueKeyed.end();
        // Row holds only a pointer, so this string must live until Append has copied the name.
        const std::string name = std::to_string(code);
        Append(lines, "ItemList", {name.c_str(), 0, 34, 42, true, blue ? Blue : Fuchsia});
    }
    // One picture stands in for six codes, so index and code part here: this line has index 47,
    // code 53 has index 48 and code 60 has index 55. From here on the items are 34 high instead of
    // 42.
    Append(lines, "ItemList", {"47 - 52 none", 0, 34, 34, true, Fuchsia});
    for (int code = 53; code <= 60; ++code) {
        const std::string name = std::to_string(code);
        Append(lines, "ItemList", {name.c_str(), 0, 34, 34, true, Fuchsia});
    }
    for (const Row& row : ImageRows)
        Append(lines, "DXImage", row);
    return lines;
}

TEST(Manifest, HoldsTheThreeListsInOrder) {
    const std::vector<ManifestLine> expected = ExpectedLines();
    const std::vector<ManifestLine>& actual = Manifest();
    // Checks the tables above before the manifest is compared with them: 16 cursor, 56 item and
    // 203 image pictures. Adding a picture means changing this number as well.
    ASSERT_EQ(expected.size(), 275u);
    // Has to stop the test on a mismatch, because the loop uses one index for both vectors.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const ManifestLine& e = expected[i];
        const ManifestLine& a = actual[i];
        SCOPED_TRACE("manifest picture " + std::to_string(i) + ", expected " + e.List + "/" +
                     e.Name);
        // These checks do not stop the test, so one run reports every differing field of every
        // picture. An inserted or swapped line shows up as a run of wrong names from that position
        // on.
        EXPECT_EQ(a.List, e.List);
        EXPECT_EQ(a.Index, e.Index);
        EXPECT_EQ(a.Name, e.Name);
        EXPECT_EQ(a.Width, e.Width);
        EXPECT_EQ(a.Height, e.Height);
        EXPECT_EQ(a.Transparent, e.Transparent);
        EXPECT_EQ(a.TransparentColor, e.TransparentColor);
    }
}

} // namespace
