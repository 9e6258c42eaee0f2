// The map pictures as they read at their own size on the editor's dark map: the three
// treasures are one coin in three metals, dark figures keep an edge against the backdrop,
// the electric arcs carry a solid core, and free-standing figures are not cut off.
#include "asset_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace AssetFiles;

namespace {

constexpr Rgb MapBackdrop{0x22, 0x20, 0x34};

bool IsKey(const ManifestLine& line, Rgb c) {
    return ToRgb565(c) == ToRgb565(FromTColor(line.TransparentColor));
}

double Luma(Rgb c) {
    return 0.2126 * c.R + 0.7152 * c.G + 0.0722 * c.B;
}

// The figure of a map picture: which pixels the editor draws.
std::vector<bool> Figure(const std::string& name) {
    const ManifestLine& line = Find("DXImage", name);
    const Picture& p = PictureOf(line);
    std::vector<bool> figure(p.Pixels.size());
    for (size_t i = 0; i < p.Pixels.size(); ++i)
        figure[i] = !IsKey(line, p.Pixels[i]);
    return figure;
}

Rgb MeanColour(const std::string& name) {
    const ManifestLine& line = Find("DXImage", name);
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (const Rgb& c : PictureOf(line).Pixels)
        if (!IsKey(line, c)) {
            r += c.R;
            g += c.G;
            b += c.B;
            ++n;
        }
    return {static_cast<std::uint8_t>(r / n), static_cast<std::uint8_t>(g / n),
            static_cast<std::uint8_t>(b / n)};
}

TEST(MapView, TreasuresAreOneCoinInThreeMetals) {
    // Frame by frame the same shape; bronze, silver and gold in rising brightness, and
    // gold the warmest.
    for (int frame = 0; frame < 11; ++frame) {
        const std::string f = std::to_string(frame);
        const auto bronze = Figure("Disk" + f);
        EXPECT_TRUE(bronze == Figure("Silver" + f))
            << "bronze and silver differ in frame " << frame;
        EXPECT_TRUE(bronze == Figure("Gold" + f)) << "bronze and gold differ in frame " << frame;
        const Rgb b = MeanColour("Disk" + f);
        const Rgb s = MeanColour("Silver" + f);
        const Rgb g = MeanColour("Gold" + f);
        EXPECT_LT(Luma(b), Luma(s)) << "frame " << frame;
        EXPECT_LT(Luma(s), Luma(g)) << "frame " << frame;
        EXPECT_GT(g.R - g.B, s.R - s.B) << "frame " << frame;
    }
}

TEST(MapView, DarkFiguresKeepTheirShadowSideEdge) {
    // Where a dark figure meets the map below or right of itself (the side away from the
    // light), the edge pixel stands off the backdrop by a visible step in brightness;
    // only the odd corner pixel may stay dark.
    const std::vector<std::pair<std::string, int>> series = {
        {"Turel", 4}, {"Mine", 18}, {"ShootGun", 4}, {"Automat", 4}, {"Laser", 4}, {"Press", 15}};
    for (const auto& [base, frames] : series)
        for (int frame = 0; frame < frames; ++frame) {
            const std::string name = base + std::to_string(frame);
            const ManifestLine& line = Find("DXImage", name);
            const Picture& p = PictureOf(line);
            int edge = 0;
            int sunk = 0;
            for (int y = 0; y < p.Height; ++y)
                for (int x = 0; x < p.Width; ++x) {
                    if (IsKey(line, p.At(x, y)))
                        continue;
                    const bool mapRight = x + 1 < p.Width && IsKey(line, p.At(x + 1, y));
                    const bool mapBelow = y + 1 < p.Height && IsKey(line, p.At(x, y + 1));
                    const bool mapLeft = x > 0 && IsKey(line, p.At(x - 1, y));
                    const bool mapAbove = y > 0 && IsKey(line, p.At(x, y - 1));
                    if (!(mapRight || mapBelow) || mapLeft || mapAbove)
                        continue;
                    ++edge;
                    if (Luma(p.At(x, y)) < Luma(MapBackdrop) + 25)
                        ++sunk;
                }
            ASSERT_GT(edge, 0) << name;
            EXPECT_LE(sunk * 5, edge) << name << ": " << sunk << " of " << edge
                                      << " shadow-side edge pixels sink into the map";
        }
}

TEST(MapView, ElectricArcsHaveATwoPixelCore) {
    // Between the emitters, every step along the arc crosses at least two pixels of its
    // bright core, in every frame, dimmed frame included.
    for (const bool vertical : {true, false})
        for (int frame = 0; frame < 7; ++frame) {
            const std::string name = (vertical ? "ShokV" : "ShokH") + std::to_string(frame);
            const Picture& p = PictureOf(Find("DXImage", name));
            for (int along = 8; along <= 23; ++along) {
                int core = 0;
                for (int across = 0; across < 32; ++across) {
                    const Rgb c = vertical ? p.At(across, along) : p.At(along, across);
                    core += Luma(c) >= 170 ? 1 : 0;
                }
                EXPECT_GE(core, 2) << name << " at " << along;
            }
        }
}

TEST(MapView, FreeStandingFiguresAreNotCutOff) {
    // Pickups and the skeleton stand free in their cell: nothing of them touches the
    // picture's left, top or right edge.
    const std::vector<std::string> names = {"SceletRest", "Disk0",    "Silver5", "Gold0",
                                            "Crown0",     "ABulets0", "Bulets0", "LBulets0"};
    for (const std::string& name : names) {
        const ManifestLine& line = Find("DXImage", name);
        const Picture& p = PictureOf(line);
        for (int k = 0; k < 32; ++k) {
            EXPECT_TRUE(IsKey(line, p.At(0, k))) << name << " at the left edge, row " << k;
            EXPECT_TRUE(IsKey(line, p.At(31, k))) << name << " at the right edge, row " << k;
            EXPECT_TRUE(IsKey(line, p.At(k, 0))) << name << " at the top edge, column " << k;
        }
    }
}

} // namespace
