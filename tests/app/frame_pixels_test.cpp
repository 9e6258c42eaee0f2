#include "editor_harness.h"
#include "map/object_catalogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The frames a scripted session draws, pixel for pixel, against checksums recorded from the
// drawing as it was before the tick's drawing was made cheaper (the full-buffer clear, the tiled
// backgrounds). Any change to a single pixel of any frame changes its checksum; a deliberate
// change of what the editor shows records them again (the failure message prints the new ones).

namespace mapedit::testing {
namespace {

std::uint64_t Checksum(const TBackBuffer& screen) {
    std::uint64_t hash = 1469598103934665603ULL; // FNV-1a, 64 bits
    for (int y = 0; y < ScreenHeight; ++y) {
        const std::uint16_t* row = screen.Row(y);
        for (int x = 0; x < ScreenWidth; ++x) {
            hash = (hash ^ (row[x] & 0xFF)) * 1099511628211ULL;
            hash = (hash ^ (row[x] >> 8)) * 1099511628211ULL;
        }
    }
    return hash;
}

TMapSnapshot FullMap() {
    TMapSnapshot map;
    map.Width = MaxMapWidth;
    map.Height = MaxMapHeight;
    for (int r = 1; r <= MaxMapHeight; ++r) {
        for (int c = 1; c <= MaxMapWidth; ++c) {
            const int cell = (r - 1) * MaxMapWidth + (c - 1);
            map.Codes(c, r) = static_cast<std::uint16_t>(FirstObjectCode + cell % LastObjectCode);
        }
    }
    return map;
}

// Ticks the editor through a session and returns one checksum per sampled frame.
class TSession {
public:
    explicit TSession(TEditorHarness& editor) : m_editor(editor) {}
    void Hold(TInputStates keys, int ticks) {
        for (int i = 0; i < ticks; ++i) {
            m_editor.Hold(keys);
            Sums.push_back(Checksum(m_editor.F().Screen()));
        }
    }
    std::vector<std::uint64_t> Sums;

private:
    TEditorHarness& m_editor;
};

std::string Listed(const std::vector<std::uint64_t>& sums) {
    std::string text;
    for (std::uint64_t sum : sums) {
        text += "0x" + [&] {
            char digits[17];
            std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(sum));
            return std::string(digits);
        }() + "ULL,\n";
    }
    return text;
}

// The default small map (the dimmed edge and the drifting backdrop), then a full map scrolled
// diagonally, with the pointer over the view and the panel, a brick placed, the overview shown
// and left again.
TEST(FramePixels, AScriptedSessionDrawsTheRecordedFrames) {
    TEditorHarness editor;
    TSession session(editor);
    session.Hold(0, 3);
    editor.MoveMouse(300, 200);
    session.Hold(Right | Down, 4);
    editor.F().ReplaceMap(FullMap());
    session.Hold(0, 2);
    session.Hold(Right | Down, 40);
    editor.MoveMouse(900, 700);
    session.Hold(Left, 3);
    session.Hold(Place, 2);
    editor.Key(TKey::Tab);
    session.Hold(0, 3);
    editor.MoveMouse(100, 100);
    session.Hold(Up, 2);
    editor.Key(TKey::Tab);
    session.Hold(0, 3);

    const std::vector<std::uint64_t> recorded = {
        0xa057ead0162d8146ULL, 0x7a23c06b8e815ebeULL, 0x87d9cebe9f62fb06ULL, 0x249937f5d60742ccULL,
        0xf6c48621470c7becULL, 0x4bf427839a5a4e9dULL, 0x737e30bd4c8ac94aULL, 0x59a155c5acd5de24ULL,
        0x71f670cd006cfa33ULL, 0x16692257e50a4552ULL, 0x04e27c4eae1c8cc1ULL, 0xb4e95bdaadea4958ULL,
        0xd8b98f493c666cc9ULL, 0x463df3b0a8204894ULL, 0xfbf9ef45e3496ccdULL, 0x45e6423f0b9d4ad4ULL,
        0xe2ea03a4804de2c6ULL, 0x53bcbb79b1790e99ULL, 0xf5919be3b36ab271ULL, 0xabf5c24059fc89d7ULL,
        0x8bfc34ed52ddce2fULL, 0x51cccc581c79da22ULL, 0x7ddf4b9a0abc7e89ULL, 0x4d0aeb848b15ab3dULL,
        0x481613ce2365b8d9ULL, 0xbbe658465092d838ULL, 0x036bd757a72c67d4ULL, 0xf40b9ff25c6d1189ULL,
        0xccf45aa8880d7866ULL, 0xc8fba831c32a38f5ULL, 0x103fe9e9335469c2ULL, 0x577ed29d664bbf82ULL,
        0x113b9826c23b613fULL, 0xeeedead5b18b5078ULL, 0x92481b8689d18f99ULL, 0xf8805d49b542502aULL,
        0x26acda8e021412e0ULL, 0xc4e2ae086087c86aULL, 0x423933a412256ad8ULL, 0x820cefb2f81f4007ULL,
        0x9af61f04298430fcULL, 0x0389faaaa6a48ce3ULL, 0x74d3da4cfc6163b3ULL, 0x7e01ffab018835d1ULL,
        0x81da481ebb54c14dULL, 0x6f3edb89dc680b72ULL, 0x7edc2ad2ff62698dULL, 0x967a778f0fd69f91ULL,
        0xc145263b1e07007dULL, 0xcd44e5f4d8422245ULL, 0x52ff26a1b3676206ULL, 0x523b556de318a4feULL,
        0xce5d9709219bf0a1ULL, 0x24e36d72d583d9d5ULL, 0x6259d7ec759e6d4eULL, 0x6259d7ec759e6d4eULL,
        0x6259d7ec759e6d4eULL, 0x7207bb9e912a36a8ULL, 0x69fd5d316440fdffULL, 0x4f18564441f9992eULL,
        0xa765d79c3b987899ULL, 0x2d656f705fa4fafeULL,
    };
    EXPECT_EQ(session.Sums, recorded) << "the frames now:\n" << Listed(session.Sums);
}

} // namespace
} // namespace mapedit::testing
