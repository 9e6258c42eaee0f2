#pragma once
#include "map/map_files.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mapedit {

// What a map holds, for a designer: its size, how many of each object, the cells whose code has
// no object, and the notes worth a look (missing or doubled player starts).
struct TMapReport {
    struct TObjectCount {
        std::uint16_t Code;
        std::string_view Name;
        int Count;
    };
    struct TCodeCells {
        std::uint16_t Code;
        std::vector<TCell> Cells; // row by row
    };
    int Width = 0;
    int Height = 0;
    int Occupied = 0;
    std::vector<TObjectCount> Objects;          // by code, objects present only
    std::vector<TCodeCells> CodesWithoutObject; // 47..66 and unknown codes, by code
    std::vector<std::string> Notes;
};

TMapReport ReportMap(const TMapData& map);

// The report as a few lines of text for a terminal; long lists of cells are cut short.
std::string FormatReportText(const TMapReport& report);
// The report as JSON, every cell listed.
std::string FormatReportJson(const TMapReport& report);

} // namespace mapedit
