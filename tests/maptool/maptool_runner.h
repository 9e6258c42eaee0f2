#pragma once
#include "map/map_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// What the command tests share: a temporary folder per test, a way to run a program in it and
// collect what it printed, and the pair's bytes for "nothing changed" checks.

namespace mapedit::testing {

struct TRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// Runs argv[0] with the rest as arguments in `folder`, standard input empty; `environment`
// entries are added to (or replace) the inherited environment.
TRun RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                const std::map<std::string, std::string>& environment = {});

// A fresh folder under the system's temporary folder, removed at the end of the test.
class TTempFolder {
public:
    TTempFolder();
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;
    ~TTempFolder();
    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

std::string ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);

// The two files of the pair, "" for a missing one.
struct TPairBytes {
    std::string Inf;
    std::string Nlr;
    bool operator==(const TPairBytes&) const = default;
};
TPairBytes ReadPairBytes(const std::filesystem::path& folder);

// A map of width x height whose cells run through `codes` row by row, written as a pair.
TMapData MakeMap(int width, int height, const std::vector<std::uint16_t>& codes);
void WriteTestPair(const std::filesystem::path& folder, const TMapData& map);

// Width and height from a PNG file's header, or {0, 0} when it is no PNG.
std::pair<int, int> PngSize(const std::string& png);

} // namespace mapedit::testing
