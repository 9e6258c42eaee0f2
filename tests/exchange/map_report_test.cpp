// The notes of "maptool info": the things about player starts a designer would want to know.

#include "exchange/map_report.h"

#include <gtest/gtest.h>

namespace mapedit {
namespace {

TEST(MapReportTest, NotesMissingAndDoubledPlayerStarts) {
    struct TCase {
        std::vector<std::uint16_t> Codes;
        std::vector<std::string> Notes;
    };
    const TCase cases[] = {
        {{0, 0, 0, 0}, {"no player I start", "no player II start"}},
        {{36, 37, 0, 1}, {}},
        {{36, 36, 37, 36}, {"3 starts of player I (one expected)"}},
        {{37, 37, 0, 0}, {"no player I start", "2 starts of player II (one expected)"}},
    };
    for (const TCase& c : cases) {
        const TMapReport report = ReportMap(TMapData{2, 2, c.Codes});
        EXPECT_EQ(report.Notes, c.Notes);
    }
}

TEST(MapReportTest, CountsObjectsByNameAndListsCellsOfCodesWithoutObject) {
    const TMapReport report = ReportMap(TMapData{3, 2, {20, 21, 20, 66, 0, 66}});
    ASSERT_EQ(report.Objects.size(), 2u);
    EXPECT_EQ(report.Objects[0].Name, "skeleton, live");
    EXPECT_EQ(report.Objects[0].Count, 2);
    EXPECT_EQ(report.Objects[1].Name, "skeleton");
    ASSERT_EQ(report.CodesWithoutObject.size(), 1u);
    EXPECT_EQ(report.CodesWithoutObject[0].Code, 66);
    ASSERT_EQ(report.CodesWithoutObject[0].Cells.size(), 2u);
    // Cells are listed row by row and counted from 1: the second 66 has index 5, so column 5 % 3 +
    // 1 = 3 and row 5 / 3 + 1 = 2.
    EXPECT_EQ(report.CodesWithoutObject[0].Cells[1].Column, 3);
    EXPECT_EQ(report.CodesWithoutObject[0].Cells[1].Row, 2);
    EXPECT_EQ(report.Occupied, 5);
}

} // namespace
} // namespace mapedit
