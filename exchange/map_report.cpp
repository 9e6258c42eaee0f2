/*
 * Counts what a map holds and formats the result for people or programs. ReportMap walks the cells
 * once, sorting codes into those with a known object and those without, then adds notes about the
 * player starts. The two formatters work from the finished report alone, so text and JSON share
 * the same figures.
 */
#include "exchange/map_report.h"

#include "map/object_catalogue.h"

#include <nlohmann/json.hpp>

#include <map>

namespace mapedit {

namespace {

constexpr std::uint16_t PlayerOneCode = 36;
constexpr std::uint16_t PlayerTwoCode = 37;
constexpr std::size_t CellsShownInText = 8;

std::string CellText(const TCell& cell) {
    std::string text = "(";
    text += std::to_string(cell.Column);
    text += ", ";
    text += std::to_string(cell.Row);
    text += ')';
    return text;
}

// Adds a note unless there is exactly one start. A code that was not met has no entry in counts,
// which is taken as 0.
void AddStartNote(TMapReport& report, const std::map<std::uint16_t, int>& counts,
                  std::uint16_t code, const char* player) {
    const auto found = counts.find(code);
    const int count = found == counts.end() ? 0 : found->second;
    if (count == 0) {
        report.Notes.push_back(std::string("no player ") + player + " start");
    } else if (count > 1) {
        report.Notes.push_back(std::to_string(count) + " starts of player " + player +
                               " (one expected)");
    }
}

} // namespace

TMapReport ReportMap(const TMapData& map) {
    TMapReport report;
    report.Width = map.Width;
    report.Height = map.Height;
    // Ordered maps, because the report's lists are promised in ascending code order and are filled
    // by walking these.
    std::map<std::uint16_t, int> counts;
    std::map<std::uint16_t, std::vector<TCell>> without;
    // Columns and rows count from 1. Going row by row also gives the order of the cell lists. Code
    // 0 is an empty cell; other codes count as occupied whether or not they have an object.
    for (int r = 1; r <= map.Height; ++r) {
        for (int c = 1; c <= map.Width; ++c) {
            const std::uint16_t code = map.Code(c, r);
            if (code == 0) {
                continue;
            }
            ++report.Occupied;
            if (FindObjectKind(code)) {
                ++counts[code];
            } else {
                without[code].push_back({c, r});
            }
        }
    }
    for (const auto& [code, count] : counts) {
        // The lookup result is used without a null check because only codes that FindObjectKind
        // found were put into counts.
        report.Objects.push_back({code, FindObjectKind(code)->Object, count});
    }
    // The cell lists are moved out, so this map must not be read after the loop.
    for (auto& [code, cells] : without) {
        report.CodesWithoutObject.push_back({code, std::move(cells)});
    }
    AddStartNote(report, counts, PlayerOneCode, "I");
    AddStartNote(report, counts, PlayerTwoCode, "II");
    return report;
}

std::string FormatReportText(const TMapReport& report) {
    const int cells = report.Width * report.Height;
    std::string text = "size: " + std::to_string(report.Width) + " x " +
                       std::to_string(report.Height) + " cells, " +
                       std::to_string(report.Occupied) + " of " + std::to_string(cells) +
                       " occupied\n";
    if (!report.Objects.empty()) {
        text += "objects:\n";
        for (const TMapReport::TObjectCount& object : report.Objects) {
            char line[96];
            // The precision is needed because a string_view need not end in a null character.
            // Output beyond the buffer is cut, not written.
            std::snprintf(line, sizeof line, "  %6d  %.*s (code %d)\n", object.Count,
                          static_cast<int>(object.Name.size()), object.Name.data(), object.Code);
            text += line;
        }
    }
    if (!report.CodesWithoutObject.empty()) {
        text += "codes without an object:\n";
        for (const TMapReport::TCodeCells& entry : report.CodesWithoutObject) {
            text += "  code " + std::to_string(entry.Code) + " in " +
                    std::to_string(entry.Cells.size()) +
                    (entry.Cells.size() == 1 ? " cell: " : " cells: ");
            // With 11 cells, the first 8 are printed and the line ends in "and 3 more".
            for (std::size_t i = 0; i < entry.Cells.size() && i < CellsShownInText; ++i) {
                if (i > 0) {
                    text += ' ';
                }
                text += CellText(entry.Cells[i]);
            }
            if (entry.Cells.size() > CellsShownInText) {
                text += " and " + std::to_string(entry.Cells.size() - CellsShownInText) + " more";
            }
            text += "\n";
        }
    }
    if (!report.Notes.empty()) {
        text += "notes:\n";
        for (const std::string& note : report.Notes) {
            text += "  " + note + "\n";
        }
    }
    return text;
}

std::string FormatReportJson(const TMapReport& report) {
    using nlohmann::ordered_json;
    ordered_json objects = ordered_json::array();
    for (const TMapReport::TObjectCount& object : report.Objects) {
        objects.push_back({{"code", object.Code}, {"name", object.Name}, {"count", object.Count}});
    }
    ordered_json without = ordered_json::array();
    for (const TMapReport::TCodeCells& entry : report.CodesWithoutObject) {
        ordered_json cells = ordered_json::array();
        for (const TCell& cell : entry.Cells) {
            // A pair of numbers becomes an array, [column, row]; the pairs that start with a
            // string key become object members instead.
            cells.push_back({cell.Column, cell.Row});
        }
        without.push_back({{"code", entry.Code}, {"cells", std::move(cells)}});
    }
    // ordered_json keeps the keys in the order written here, where the plain json type would sort
    // them.
    const ordered_json root = {
        {"width", report.Width},
        {"height", report.Height},
        {"occupied", report.Occupied},
        {"objects", std::move(objects)},
        {"codes_without_object", std::move(without)},
        {"notes", report.Notes},
    };
    // Indents by two spaces. dump throws if a string is not valid UTF-8.
    return root.dump(2) + "\n";
}

} // namespace mapedit
