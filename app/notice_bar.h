#pragma once
#include "draw/back_buffer.h"
#include "draw/text_mask.h"
#include "platform/platform.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mapedit {

// A short notice in the bottom-right corner of the map view ("Карта сохранена", how many cells a
// paste changed): shown by the ticks for about three seconds from the first frame that draws
// it, so one given while the menu is open is read once the menu closes. A new notice takes the
// place of the one shown.
class TNoticeBar {
public:
    static constexpr std::uint64_t ShowMs = 3000;

    // The lines of the new notice, top to bottom, rendered now.
    void Show(IPlatform& platform, const std::vector<std::string>& lines);
    bool Visible() const { return !m_lines.empty(); }
    // Draws the notice into `buffer` at the clock's `now`, in the bottom-right corner of the map
    // view, or in the top-right one when the box would cover `keepClear` (the cell cursor);
    // once its time is over it is gone.
    void Draw(TBackBuffer& buffer, std::uint64_t now, const TRect& keepClear);
    // What the notice says, for tests.
    const std::vector<std::string>& Text() const { return m_text; }

private:
    std::vector<std::string> m_text;
    std::vector<TTextMask> m_lines;
    std::optional<std::uint64_t> m_shownSince;
};

} // namespace mapedit
