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
        0xd2be9e3a81aaf8a0ULL, 0xca2853a05b281af8ULL, 0xfa9f33df0b2b6360ULL, 0x58c9ed66ef75e446ULL,
        0x7d7041d2bfb8db16ULL, 0x9aeab3e164a8ee13ULL, 0x9dae7c561d24fcc0ULL, 0x4af6f327c7e02d50ULL,
        0xe3eff26a5b122102ULL, 0xc4a844bf333284f6ULL, 0x178b1bf2c6e4131cULL, 0x8a7c648518ba1925ULL,
        0x61fd33950115e4f0ULL, 0x4ac385a1ce96c813ULL, 0x5ae82ecacb7e9951ULL, 0xe706c4c3d13f10b4ULL,
        0x32482c8be1ec4567ULL, 0x0ba88ace9b6d52e1ULL, 0xdb7b5841ca4b89f5ULL, 0x5c310176b01fd05aULL,
        0xa08a6b88896db655ULL, 0x2643482152b89816ULL, 0x56b6b587b6f3ae56ULL, 0xa1ebccdbeaf49739ULL,
        0xfe198ab4b1a54ed9ULL, 0x7ad4a7854518a359ULL, 0x447fb0187428cb84ULL, 0x7490fad750cb1eb9ULL,
        0x0f8339121a35f05dULL, 0x7e5037c5e4766b7cULL, 0xa32b3de501595d87ULL, 0xb42cc27edefc7e76ULL,
        0xbc6cb31f2450d5a0ULL, 0x756c8108eaf32978ULL, 0x53d8ddbcb0631029ULL, 0x098b2768799a149eULL,
        0xf597b92a794c9a18ULL, 0x0eb2e12ef21918d0ULL, 0x8a32b01f509468f4ULL, 0xf09530789dc90036ULL,
        0xe427eb8fcb8f3d59ULL, 0x1a09410e5ebb4976ULL, 0xe4a4620ffbe3d322ULL, 0x1d55b4979206c35aULL,
        0x8558ccbd770b5beeULL, 0xbfc3a098efc6eb53ULL, 0xa68dc76667e9ae13ULL, 0xc4bfc3d621bd461aULL,
        0xf60fff828a8af280ULL, 0x2192f794ca629045ULL, 0x55729c5413bd4069ULL, 0xe69705ef5dde39f0ULL,
        0x6a44ba17c8ee2a99ULL, 0x32bbe6a9a4d787acULL, 0x48a5a3bbb2de97acULL, 0x48a5a3bbb2de97acULL,
        0x48a5a3bbb2de97acULL, 0xc8b59ea1f601a95eULL, 0x39fcbd62117b48dcULL, 0x6527d86f43d4eb96ULL,
        0x0ceee3f43877e2f8ULL, 0xf2b0fb293cd8ba80ULL,
    };
    EXPECT_EQ(session.Sums, recorded) << "the frames now:\n" << Listed(session.Sums);
}

// A tick tells the platform that the map view's rows were drawn anew under the moving backdrop,
// so that it puts them in without comparing; the overview (no backdrop) and the menu (a frame
// that stands still under the panel) give no such hint.
TEST(FramePixels, ATickHintsTheBackdropsRowsOnlyWhereTheBackdropMoves) {
    TEditorHarness editor;
    editor.Hold(0);
    ASSERT_TRUE(editor.Platform.LastHints.Redrawn.has_value());
    EXPECT_EQ(editor.Platform.LastHints.Redrawn->First, 0);
    EXPECT_EQ(editor.Platform.LastHints.Redrawn->Last, MapViewHeight - 1);
    editor.Key(TKey::Tab);
    editor.Hold(0);
    EXPECT_FALSE(editor.Platform.LastHints.Redrawn.has_value()) << "the overview";
    editor.Key(TKey::Tab);
    editor.Hold(0);
    EXPECT_TRUE(editor.Platform.LastHints.Redrawn.has_value());
    editor.Key(TKey::Escape);
    EXPECT_FALSE(editor.Platform.LastHints.Redrawn.has_value()) << "the menu";
    editor.Send(TEvent{TEventKind::Expose});
    EXPECT_FALSE(editor.Platform.LastHints.Redrawn.has_value()) << "a frame shown again";
}

} // namespace
} // namespace mapedit::testing
