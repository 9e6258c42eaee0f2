#include "app/status_overlay.h"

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
        if (v.Active[tab] == 1) {
            canvas.TextOut(10, 700, " Active: But" + num(tab + 1));
        }
    }
}

} // namespace mapedit
