/*
 * Keeps one notice as text and as rendered masks, and times it by the frames that draw it. Show
 * replaces both and clears the start time, the next Draw sets it, and a Draw after the time is up
 * empties everything. Until that Draw comes, Visible stays true.
 */
#include "app/notice_bar.h"

#include "draw/canvas.h"
#include "map/map_geometry.h"

#include <algorithm>

namespace mapedit {

namespace {

constexpr int Margin = 8;      // from the map view's edges
constexpr int Padding = 8;     // inside the box
constexpr int LineHeight = 18; // 13-pixel text with its leading
constexpr TColor BoxColour = RGB(24, 28, 44);
constexpr TColor FrameColour = RGB(120, 150, 210);
constexpr TColor TextColour = RGB(255, 255, 255);

} // namespace

void TNoticeBar::Show(IPlatform& platform, const std::vector<std::string>& lines) {
    m_text = lines;
    m_lines.clear();
    for (const std::string& line : lines) {
        m_lines.push_back(platform.RenderText(line));
    }
    m_shownSince.reset();
}

void TNoticeBar::Draw(TBackBuffer& buffer, std::uint64_t now, const TRect& keepClear) {
    if (m_lines.empty()) {
        return;
    }
    if (!m_shownSince) {
        m_shownSince = now;
    }
    // A notice first drawn at 1000 still shows at 3999 and goes at 4000. The times are unsigned,
    // so `now` must not run backwards.
    if (now - *m_shownSince >= ShowMs) {
        m_lines.clear();
        m_text.clear();
        m_shownSince.reset();
        return;
    }
    int width = 0;
    for (const TTextMask& line : m_lines) {
        width = std::max(width, line.Width);
    }
    width = std::min(width + 2 * Padding, ScreenWidth - 2 * Margin);
    // The last line needs no leading below it, hence the 5 taken off: two lines give 16 + 36 - 5 =
    // 47.
    const int height = 2 * Padding + static_cast<int>(m_lines.size()) * LineHeight - 5;
    TRect box{ScreenWidth - Margin - width, MapViewHeight - Margin - height, ScreenWidth - Margin,
              MapViewHeight - Margin};
    // The box is widened by its one-pixel frame; edges that merely touch do not count as covering.
    const bool covers = box.Left - 1 < keepClear.Right && keepClear.Left < box.Right + 1 &&
                        box.Top - 1 < keepClear.Bottom && keepClear.Top < box.Bottom + 1;
    if (covers) {
        box.Top = Margin;
        box.Bottom = Margin + height;
    }
    buffer.FillRect({box.Left - 1, box.Top - 1, box.Right + 1, box.Bottom + 1},
                    ToRgb565(FrameColour));
    buffer.FillRect(box, ToRgb565(BoxColour));
    TCanvas canvas(buffer);
    canvas.FontColor = TextColour;
    int y = box.Top + Padding;
    for (const TTextMask& line : m_lines) {
        canvas.DrawMask(box.Left + Padding, y, line);
        y += LineHeight;
    }
}

} // namespace mapedit
