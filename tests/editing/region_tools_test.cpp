#include "editing/region_tools.h"
#include "palette/palette_spot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace mapedit {

void PrintTo(const TCellPos& c, std::ostream* os) {
    *os << "(" << c.Column << ", " << c.Row << ")";
}
void PrintTo(const TRegionChange& c, std::ostream* os) {
    *os << "(" << c.Column << ", " << c.Row << ") " << c.OldCode << " -> " << c.NewCode;
}

namespace testing {
namespace {

// A small map drawn as text: '.' an empty cell, a digit that code, '#' a brick (1). The grid
// beyond the map's size holds nothing, as the map state leaves it.
struct TTextMap {
    TMapGrid<std::uint16_t> Codes;
    int Width = 0;
    int Height = 0;

    explicit TTextMap(const std::vector<std::string>& rows) {
        Height = static_cast<int>(rows.size());
        Width = static_cast<int>(rows.front().size());
        for (int row = 1; row <= Height; ++row) {
            for (int column = 1; column <= Width; ++column) {
                const char c = rows[row - 1][column - 1];
                Codes(column, row) = c == '.' ? 0 : c == '#' ? 1 : c - '0';
            }
        }
    }
    TMapCodes Grid() const { return {Width, Height, Codes}; }
    std::vector<std::string> Text() const {
        std::vector<std::string> rows;
        for (int row = 1; row <= Height; ++row) {
            std::string line;
            for (int column = 1; column <= Width; ++column) {
                const std::uint16_t code = Codes(column, row);
                line += code == 0 ? '.' : code == 1 ? '#' : static_cast<char>('0' + code);
            }
            rows.push_back(line);
        }
        return rows;
    }
    // Applies the changes, checks the map becomes `after`, then undoes them and checks the map
    // is back as it was, to the last cell of the whole grid.
    void ExpectApplyAndUndo(const TRegionChanges& changes, const std::vector<std::string>& after) {
        const TMapGrid<std::uint16_t> before = Codes;
        std::set<std::pair<int, int>> cells;
        for (const TRegionChange& change : changes) {
            EXPECT_NE(change.OldCode, change.NewCode) << "a change that changes nothing";
            EXPECT_EQ(Codes(change.Column, change.Row), change.OldCode);
            EXPECT_TRUE(cells.emplace(change.Column, change.Row).second) << "a cell twice";
        }
        ApplyRegionChanges(Codes, changes);
        EXPECT_EQ(Text(), after);
        RevertRegionChanges(Codes, changes);
        for (int row = 1; row <= MaxMapHeight; ++row) {
            for (int column = 1; column <= MaxMapWidth; ++column) {
                ASSERT_EQ(Codes(column, row), before(column, row)) << column << ", " << row;
            }
        }
    }
};

// ---------------------------------------------------------------------------------------------
// The line of a stroke

TEST(RegionTools, LineCellsJoinTwoSamplesWithoutGaps) {
    struct TCase {
        TCellPos From, To;
        std::vector<TCellPos> Expected;
    };
    const TCase cases[] = {
        {{3, 2}, {3, 2}, {{3, 2}}},
        {{2, 2}, {5, 2}, {{2, 2}, {3, 2}, {4, 2}, {5, 2}}},
        {{5, 4}, {5, 2}, {{5, 4}, {5, 3}, {5, 2}}},
        // A diagonal through the cells' corners: one of the two cells beside each corner.
        {{1, 1}, {3, 3}, {{1, 1}, {1, 2}, {2, 2}, {2, 3}, {3, 3}}},
        // A shallow line crosses rows where the segment does.
        {{1, 1}, {5, 2}, {{1, 1}, {2, 1}, {3, 1}, {3, 2}, {4, 2}, {5, 2}}},
        // Clipped to the 6 x 4 map: the samples beyond its edges paint nothing there.
        {{-1, 2}, {2, 2}, {{1, 2}, {2, 2}}},
        {{5, 3}, {8, 3}, {{5, 3}, {6, 3}}},
        {{7, 1}, {7, 4}, {}},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(LineCells(c.From, c.To, 6, 4), c.Expected)
            << c.From.Column << "," << c.From.Row << " -> " << c.To.Column << "," << c.To.Row;
    }
}

// Any two samples on the largest map: the line starts and ends at them and each cell shares a
// side with the one before, so no drag however fast leaves a gap.
TEST(RegionTools, LineCellsAreFourConnectedEverywhere) {
    std::mt19937 random(22);
    std::uniform_int_distribution<int> column(1, MaxMapWidth);
    std::uniform_int_distribution<int> row(1, MaxMapHeight);
    for (int i = 0; i < 500; ++i) {
        const TCellPos from{column(random), row(random)};
        const TCellPos to{column(random), row(random)};
        const std::vector<TCellPos> cells = LineCells(from, to, MaxMapWidth, MaxMapHeight);
        ASSERT_EQ(cells.front(), from);
        ASSERT_EQ(cells.back(), to);
        ASSERT_EQ(cells.size(), static_cast<std::size_t>(std::abs(to.Column - from.Column) +
                                                         std::abs(to.Row - from.Row) + 1));
        for (std::size_t k = 1; k < cells.size(); ++k) {
            ASSERT_EQ(std::abs(cells[k].Column - cells[k - 1].Column) +
                          std::abs(cells[k].Row - cells[k - 1].Row),
                      1);
        }
    }
    // A wild pointer far off the map costs a bounded walk and yields only cells of the map.
    const std::vector<TCellPos> wild = LineCells({-2000000000, 5}, {2000000000, 5}, 32, 20);
    EXPECT_EQ(wild.size(), 32u);
}

// Painting the line fills the empty cells it passes and keeps occupied ones; erasing it empties
// them; a code without an object paints nothing, as the keys place nothing for it.
TEST(RegionTools, PaintAndEraseAlongAStroke) {
    TTextMap map({"......", "..#...", "......"});
    const std::vector<TCellPos> line = LineCells({1, 1}, {6, 3}, map.Width, map.Height);
    map.ExpectApplyAndUndo(PaintCells(map.Grid(), line, 2), {"22....", ".2#22.", "....22"});
    map.ExpectApplyAndUndo(EraseCells(map.Grid(), LineCells({1, 2}, {6, 2}, 6, 3)),
                           {"......", "......", "......"});
    const std::vector<TCellPos> twice = {{1, 1}, {1, 1}, {9, 9}};
    EXPECT_EQ(PaintCells(map.Grid(), twice, 3), (TRegionChanges{{1, 1, 0, 3}}));
    EXPECT_TRUE(PaintCells(map.Grid(), line, 0).empty());
    EXPECT_TRUE(PaintCells(map.Grid(), line, 47).empty());
}

// ---------------------------------------------------------------------------------------------
// Rectangles

TEST(RegionTools, RectangleFromCornersInAnyOrderClippedToTheMap) {
    struct TCase {
        TCellPos A, B;
        std::optional<TCellRect> Expected;
    };
    const TCase cases[] = {
        {{2, 2}, {4, 3}, TCellRect{2, 2, 4, 3}},
        {{4, 3}, {2, 2}, TCellRect{2, 2, 4, 3}},
        {{4, 2}, {2, 3}, TCellRect{2, 2, 4, 3}},
        {{3, 3}, {3, 3}, TCellRect{3, 3, 3, 3}},
        {{-5, 0}, {99, 99}, TCellRect{1, 1, 6, 4}},
        {{7, 1}, {9, 4}, std::nullopt},
        {{1, -3}, {6, 0}, std::nullopt},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(RectFromCorners(c.A, c.B, 6, 4), c.Expected)
            << c.A.Column << "," << c.A.Row << " " << c.B.Column << "," << c.B.Row;
    }
}

TEST(RegionTools, RectangleFillsEmptyCellsAndErasesOccupiedOnes) {
    TTextMap map({"......", ".3.#..", "......", "..#..."});
    map.ExpectApplyAndUndo(FillRect(map.Grid(), {5, 3}, {2, 2}, 4),
                           {"......", ".34#4.", ".4444.", "..#..."});
    map.ExpectApplyAndUndo(EraseRect(map.Grid(), {0, 0}, {3, 9}),
                           {"......", "...#..", "......", "......"});
    EXPECT_TRUE(FillRect(map.Grid(), {7, 1}, {9, 9}, 4).empty());
    EXPECT_TRUE(FillRect(map.Grid(), {1, 1}, {6, 4}, 60).empty());
}

// ---------------------------------------------------------------------------------------------
// The fill

TEST(RegionTools, FloodFillStaysInsideWallsAndTheMap) {
    TTextMap map({"...#....", "...#.##.", "####.#..", "...3.#.#"});
    // Around (1, 1): the walled corner only.
    map.ExpectApplyAndUndo(FloodFill(map.Grid(), {2, 2}, 5),
                           {"555#....", "555#.##.", "####.#..", "...3.#.#"});
    // Around (5, 1): the rest of the open area, up to the map's right and bottom edges, with the
    // grid's empty cells beyond them left alone.
    map.ExpectApplyAndUndo(FloodFill(map.Grid(), {5, 1}, 2),
                           {"...#2222", "...#2##2", "####2#22", "...32#2#"});
    EXPECT_TRUE(FloodFill(map.Grid(), {4, 4}, 2).empty()) << "an occupied start";
    EXPECT_TRUE(FloodFill(map.Grid(), {9, 1}, 2).empty()) << "a start outside the map";
    EXPECT_TRUE(FloodFill(map.Grid(), {1, 1}, 0).empty()) << "no object chosen";

    TMapGrid<std::uint16_t> empty;
    const TRegionChanges whole = FloodFill({MaxMapWidth, MaxMapHeight, empty}, {64, 40}, 1);
    EXPECT_EQ(whole.size(), static_cast<std::size_t>(MaxMapWidth * MaxMapHeight));
}

// ---------------------------------------------------------------------------------------------
// Copy and paste

TEST(RegionTools, PasteReplacesWithItsObjectsAndStopsAtTheEdges) {
    TTextMap map({"......", ".2#...", ".3....", "..4..."});
    const TMapRegion region = CopyRegion(map.Grid(), {3, 3}, {2, 2}); // "2#" over "3."
    ASSERT_EQ(region.Columns, 2);
    ASSERT_EQ(region.Rows, 2);
    EXPECT_EQ(region.Codes, (std::vector<std::uint16_t>{2, 1, 3, 0}));
    EXPECT_EQ(region.OccupiedCells(), 3);

    struct TCase {
        TCellPos TopLeft;
        std::vector<std::string> After;
    };
    const TCase cases[] = {
        // Its empty cell leaves the 4 under it; its objects replace what they cover.
        {{2, 3}, {"......", ".2#...", ".2#...", ".34..."}},
        // Beyond the right and bottom edges: only the top-left cell lands.
        {{6, 4}, {"......", ".2#...", ".3....", "..4..2"}},
        // Beyond the left edge: only its right column lands; beyond the top, its bottom row.
        {{0, 1}, {"#.....", ".2#...", ".3....", "..4..."}},
        {{2, 0}, {".3....", ".2#...", ".3....", "..4..."}},
        // Laid on itself it changes nothing.
        {{2, 2}, {"......", ".2#...", ".3....", "..4..."}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.TopLeft.Column);
        map.ExpectApplyAndUndo(PasteRegion(map.Grid(), region, c.TopLeft), c.After);
    }
    EXPECT_TRUE(PasteRegion(map.Grid(), region, {2, 2}).empty());
    EXPECT_TRUE(PasteRegion(map.Grid(), region, {7, 1}).empty());
    EXPECT_TRUE(PasteRegion(map.Grid(), region, {-2000000000, 2000000000}).empty());
    EXPECT_TRUE(CopyRegion(map.Grid(), {7, 1}, {9, 9}).Empty());
}

// ---------------------------------------------------------------------------------------------
// The pick

TEST(RegionTools, PickGivesTheCodeAndItsPalettePage) {
    const TTextMap map({".#", "7."});
    EXPECT_EQ(PickCode(map.Grid(), {2, 1}), 1);
    EXPECT_EQ(PickCode(map.Grid(), {1, 1}), 0);
    EXPECT_EQ(PickCode(map.Grid(), {3, 1}), std::nullopt);

    struct TCase {
        std::uint32_t Code;
        std::optional<TPaletteSpot> Spot;
    };
    const TCase cases[] = {{0, std::nullopt},         {1, TPaletteSpot{1, 1}},
                           {22, TPaletteSpot{1, 22}}, {23, TPaletteSpot{2, 1}},
                           {46, TPaletteSpot{3, 2}},  {66, TPaletteSpot{3, 22}},
                           {67, std::nullopt},        {65535, std::nullopt}};
    for (const TCase& c : cases) {
        EXPECT_EQ(PaletteSpotOfCode(c.Code), c.Spot) << c.Code;
        if (c.Spot) {
            EXPECT_EQ(PaletteCode(c.Spot->Tab, c.Spot->Slot), static_cast<int>(c.Code));
        }
    }
}

} // namespace
} // namespace testing
} // namespace mapedit
