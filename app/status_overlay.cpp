/*
 * Writes the editor's status values as rows of text at fixed positions, and turns the same values
 * into a list of integers for comparing states without drawing. The two functions share no state
 * but must stay in step. A value drawn by the first and left out of the second could change on
 * screen while the key stayed equal.
 */
#include "app/status_overlay.h"

#include <algorithm>

namespace mapedit {

void WriteStatusOverlay(TCanvas& canvas, const TStatusValues& v) {
    canvas.FontColor = clFuchsia;
    const auto num = [](long long n) { return std::to_string(n); };
    canvas.TextOut(10, 650, " FPS: " + num(v.TicksPerSecond));
    canvas.TextOut(10, 660, " Mouse x,y: " + num(v.MouseX) + " " + num(v.MouseY));
    canvas.TextOut(10, 670, " PosX, posY: " + num(v.PosX) + " " + num(v.PosY));
    canvas.TextOut(10, 680, " Button N: " + num(v.ButtonN));
    canvas.TextOut(10, 710, " DXTimer.Interval: " + num(v.Interval));
    canvas.TextOut(10, 720, " ScrMap: " + num(v.CellCode));
    // The caption's spelling is the editor's own, kept as designers know it.
    canvas.TextOut(10, 730, " PositonCur.Paste: " + v.Paste);
    canvas.TextOut(10, 740, " ScrollMapX: " + num(v.ScrollMapX));
    canvas.TextOut(10, 750, " ScrollMapY: " + num(v.ScrollMapY));
    canvas.TextOut(10, 690, v.MouseDown ? " MouseDown: true" : " MouseDown: false");
    for (int tab = 0; tab < 4; ++tab) {
        // Only the value 1 counts as active. Every tab writes to the same row, and with none
        // active the row stays unwritten.
        if (v.Active[tab] == 1) {
            canvas.TextOut(10, 700, " Active: But" + num(tab + 1));
        }
    }
}

void AppendStatusKey(const TStatusValues& v, std::vector<std::uint64_t>& key) {
    const auto number = [](long long n) { return static_cast<std::uint64_t>(n); };
    // Negative coordinates wrap to large unsigned values, still one distinct entry per input.
    key.insert(key.end(), {number(v.TicksPerSecond), number(v.MouseX), number(v.MouseY),
                           number(v.PosX), number(v.PosY), number(v.ButtonN), number(v.Interval),
                           number(v.CellCode), number(v.ScrollMapX), number(v.ScrollMapY),
                           number(v.MouseDown), number(v.Paste.size())});
    for (const std::uint8_t active : v.Active) {
        key.push_back(active);
    }
    // The text eight bytes to an entry, its length told apart above.
    for (std::size_t i = 0; i < v.Paste.size(); i += 8) {
        std::uint64_t bytes = 0;
        for (std::size_t j = i; j < std::min(i + 8, v.Paste.size()); ++j) {
            // First character lowest: "abc" gives 0x636261. Without the unsigned char step, bytes
            // from 0x80 up could sign-extend over their neighbours.
            bytes |= static_cast<std::uint64_t>(static_cast<unsigned char>(v.Paste[j]))
                     << (8 * (j - i));
        }
        key.push_back(bytes);
    }
}

} // namespace mapedit
