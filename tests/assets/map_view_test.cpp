// The map pictures as they read at their own size on the editor's dark map: the three
// treasures are one coin in three metals, round where the map shows them; dark figures keep
// an edge against the backdrop with the rim light right against them; nothing of a figure
// strays outside its outline; the electric arcs carry a solid core; free-standing figures
// are not cut off; the pipe pieces are one shape turned; the players' numerals are bold;
// the cables are not the ladder's wood.
#include "asset_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace AssetFiles;

namespace {

constexpr Rgb MapBackdrop{0x22, 0x20, 0x34};
// The dark outline of figures and the rim light on its shadow side.
constexpr Rgb Outline{0x22, 0x20, 0x34};
constexpr Rgb Rim{0x30, 0x60, 0x82};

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
        {"Turel", 4}, {"Mine", 18},  {"ShootGun", 4}, {"Automat", 4},
        {"Laser", 4}, {"Press", 15}, {"Circular", 3}, {"ABulets", 8}};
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

// The names of a series, "Mine0".."Mine17", or a single name when frames is 0.
std::vector<std::string> Names(const std::string& base, int frames) {
    if (frames == 0)
        return {base};
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(frames));
    for (int k = 0; k < frames; ++k)
        names.push_back(base + std::to_string(k));
    return names;
}

bool KeyAt(const ManifestLine& line, const Picture& p, int x, int y) {
    return x >= 0 && y >= 0 && x < p.Width && y < p.Height && IsKey(line, p.At(x, y));
}

// Describes the first pixel of a figure's own colours that lies outside its outline, or "".
// A figure's own colours are those of its inside: pixels that are neither outline nor rim
// and touch no transparent pixel. One of them on the figure's edge is a loose bit of the
// figure (a speck, a streak) that the outline does not hold. Free effects in colours of
// their own (sparks, a sensor ping) are not the figure.
std::string StrayPixel(const std::string& name) {
    const ManifestLine& line = Find("DXImage", name);
    const Picture& p = PictureOf(line);
    auto bordersKey = [&](int x, int y) {
        return KeyAt(line, p, x - 1, y) || KeyAt(line, p, x + 1, y) || KeyAt(line, p, x, y - 1) ||
               KeyAt(line, p, x, y + 1);
    };
    auto isEdge = [](Rgb c) { return c == Outline || c == Rim; };
    std::set<std::uint32_t> own;
    auto code = [](Rgb c) { return std::uint32_t(c.R) << 16 | std::uint32_t(c.G) << 8 | c.B; };
    for (int y = 0; y < p.Height; ++y)
        for (int x = 0; x < p.Width; ++x)
            if (!IsKey(line, p.At(x, y)) && !isEdge(p.At(x, y)) && !bordersKey(x, y))
                own.insert(code(p.At(x, y)));
    for (int y = 0; y < p.Height; ++y)
        for (int x = 0; x < p.Width; ++x) {
            const Rgb c = p.At(x, y);
            if (!IsKey(line, c) && !isEdge(c) && bordersKey(x, y) && own.count(code(c)) > 0)
                return name + " at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    return {};
}

TEST(MapView, NothingOfAFigureStraysOutsideItsOutline) {
    const std::vector<std::pair<std::string, int>> pictures = {
        {"Tros0", 0},    {"Tros1", 0},   {"Tros2", 0},   {"Tros3", 0},   {"Mine", 18},
        {"Circular", 3}, {"ABulets", 8}, {"Automat", 4}, {"T5", 0},      {"T6", 0},
        {"T7", 0},       {"IPort", 3},   {"IIPort", 3},  {"IPlayer", 0}, {"IIPlayer", 0}};
    for (const auto& [base, frames] : pictures)
        for (const std::string& name : Names(base, frames))
            EXPECT_EQ(StrayPixel(name), "") << "a pixel of the figure's own colours on its edge";
}

TEST(MapView, RimLightLiesAgainstTheFigure) {
    // The rim light is the edge of a dark figure on its shadow side: each rim pixel touches
    // the figure's body, not a dark line of the figure's own that would leave the rim
    // standing a pixel away.
    const std::vector<std::pair<std::string, int>> series = {
        {"Turel", 4}, {"Mine", 18},  {"ShootGun", 4}, {"Automat", 4},
        {"Laser", 4}, {"Press", 15}, {"Circular", 3}, {"ABulets", 8}};
    for (const auto& [base, frames] : series)
        for (const std::string& name : Names(base, frames)) {
            const ManifestLine& line = Find("DXImage", name);
            const Picture& p = PictureOf(line);
            int away = 0;
            for (int y = 0; y < p.Height; ++y)
                for (int x = 0; x < p.Width; ++x) {
                    if (!(p.At(x, y) == Rim))
                        continue;
                    bool body = false;
                    for (const auto& [nx, ny] :
                         {std::pair{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}})
                        if (nx >= 0 && ny >= 0 && nx < p.Width && ny < p.Height) {
                            const Rgb n = p.At(nx, ny);
                            body = body || !(IsKey(line, n) || n == Outline || n == Rim);
                        }
                    away += body ? 0 : 1;
                }
            EXPECT_EQ(away, 0) << name << ": rim pixels a pixel away from the figure";
        }
}

// The pixels of a pipe piece that are pipe: neither transparent nor the dark ground.
std::vector<bool> PipeShape(const std::string& name) {
    const ManifestLine& line = Find("DXImage", name);
    const Picture& p = PictureOf(line);
    std::vector<bool> shape(p.Pixels.size());
    for (size_t i = 0; i < p.Pixels.size(); ++i)
        shape[i] = !IsKey(line, p.Pixels[i]) && !(p.Pixels[i] == Outline);
    return shape;
}

// A 32 x 32 shape turned a quarter clockwise.
std::vector<bool> TurnedClockwise(const std::vector<bool>& shape) {
    std::vector<bool> turned(shape.size());
    for (size_t y = 0; y < 32; ++y)
        for (size_t x = 0; x < 32; ++x)
            turned[x * 32 + (31 - y)] = shape[y * 32 + x];
    return turned;
}

TEST(MapView, PipePiecesAreOneShapeTurned) {
    // Opaque or transparent, every piece is drawn alike: the vertical pipe is the
    // horizontal one turned, each elbow the one before it turned a quarter, and the cross
    // is the same every way round. A pattern on the ground or an elbow drawn apart breaks it.
    const std::vector<std::pair<std::string, std::string>> turns = {
        {"T1", "T2"}, {"T3", "T4"}, {"T4", "T6"}, {"T6", "T5"}, {"T5", "T3"}, {"T8", "T8"}};
    for (const auto& [from, to] : turns)
        EXPECT_TRUE(TurnedClockwise(PipeShape(from)) == PipeShape(to))
            << from << " turned a quarter clockwise is not " << to;
}

TEST(MapView, PlayerNumeralsAreBoldAndLight) {
    // The "I" and "II" on the players' chests and in the portals' eyes: light strokes at
    // least two pixels wide, one bar for player I and two for player II, tall enough to read.
    struct Mark {
        std::string Name;
        int Bars;
        bool Portal; // in the eye of a portal, else on a player's chest
        int MinHeight;
    };
    std::vector<Mark> marks = {{"IPlayer", 1, false, 5}, {"IIPlayer", 2, false, 5}};
    for (int frame = 0; frame < 3; ++frame) {
        marks.push_back({"IPort" + std::to_string(frame), 1, true, 8});
        marks.push_back({"IIPort" + std::to_string(frame), 2, true, 8});
    }
    for (const Mark& mark : marks) {
        const Picture& p = PictureOf(Find("DXImage", mark.Name));
        auto inMark = [&](int x, int y) {
            const bool area = mark.Portal ? std::hypot(x + 0.5 - 16, y + 0.5 - 16) < 7.5
                                          : x >= 12 && x <= 19 && y >= 12 && y <= 19;
            return area && Luma(p.At(x, y)) >= 170;
        };
        int rows = 0;
        for (int y = 0; y < 32; ++y) {
            std::vector<int> runs;
            for (int x = 0; x < 32; ++x)
                if (inMark(x, y)) {
                    if (x == 0 || !inMark(x - 1, y))
                        runs.push_back(0);
                    ++runs.back();
                }
            if (runs.empty())
                continue;
            ++rows;
            EXPECT_EQ(static_cast<int>(runs.size()), mark.Bars) << mark.Name << " row " << y;
            EXPECT_GE(*std::min_element(runs.begin(), runs.end()), 2)
                << mark.Name << ": a stroke one pixel wide in row " << y;
        }
        EXPECT_GE(rows, mark.MinHeight) << mark.Name << ": no light numeral of full height";
    }
}

TEST(MapView, TreasuresOnTheMapAreRound) {
    // Placing bronze, gold and silver shows frames 0, 1 and 2 of their spin: side by side on
    // the map all three are round coins of one size, none turned into an oval.
    struct Box {
        int Width;
        int Height;
    };
    auto box = [](const std::string& name) {
        const ManifestLine& line = Find("DXImage", name);
        const Picture& p = PictureOf(line);
        int left = p.Width, right = -1, top = p.Height, bottom = -1;
        for (int y = 0; y < p.Height; ++y)
            for (int x = 0; x < p.Width; ++x)
                if (!IsKey(line, p.At(x, y))) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return Box{right - left + 1, bottom - top + 1};
    };
    const Box bronze = box("Disk0");
    for (const std::string name : {"Disk0", "Gold1", "Silver2"}) {
        const Box b = box(name);
        EXPECT_LE(std::abs(b.Width - b.Height), 1)
            << name << " is " << b.Width << " x " << b.Height;
        EXPECT_LE(std::abs(b.Width - bronze.Width), 1) << name << " beside bronze";
    }
}

TEST(MapView, CablesAreNotTheLaddersWood) {
    // A cable beside a ladder must not look like one of its rails: the spans share no colour
    // with the ladder but the outline.
    const ManifestLine& ladderLine = Find("DXImage", "Лестница");
    std::set<std::uint32_t> wood;
    auto code = [](Rgb c) { return std::uint32_t(c.R) << 16 | std::uint32_t(c.G) << 8 | c.B; };
    for (const Rgb& c : PictureOf(ladderLine).Pixels)
        if (!IsKey(ladderLine, c) && !(c == Outline))
            wood.insert(code(c));
    for (const std::string name : {"Tros0", "Tros1"}) {
        const ManifestLine& line = Find("DXImage", name);
        int shared = 0;
        for (const Rgb& c : PictureOf(line).Pixels)
            shared += !IsKey(line, c) && wood.count(code(c)) > 0 ? 1 : 0;
        EXPECT_EQ(shared, 0) << name << " has pixels in the ladder's colours";
    }
}

} // namespace
