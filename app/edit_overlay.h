#pragma once
#include "app/notice_bar.h"
#include "app/region_frame.h"
#include "sprites/sprite.h"

#include <cstdint>
#include <optional>

namespace mapedit {

// The marks of the editing tools over the map view, as one sprite covering the view: the frame
// of the selection, the frame of a rectangle being dragged, and the notice. Given a Z above the
// markers and below the cell cursor and the pointer, it never hides either; it draws nothing
// below the map view.
class TEditOverlay : public TSprite {
public:
    TEditOverlay();

    struct TFrame {
        TCellRect Cells;
        TRegionFrameKind Kind = TRegionFrameKind::Selection;
    };
    // The tick's update: the frames to draw (none in the overview), the view's scroll, the cell
    // cursor's screen rectangle (the notice keeps clear of it) and the clock.
    void Update(std::optional<TFrame> selection, std::optional<TFrame> dragged, int scrollX,
                int scrollY, const TRect& cursor, std::uint64_t now);

    TNoticeBar& Notices() { return m_notices; }
    const TNoticeBar& Notices() const { return m_notices; }

    void Render(TBackBuffer& buffer) override;
    // Nothing while there is no frame and no notice to draw; the map view otherwise.
    TRect PaintBounds() const override;

private:
    std::optional<TFrame> m_selection;
    std::optional<TFrame> m_dragged;
    int m_scrollX = 0;
    int m_scrollY = 0;
    TRect m_cursor;
    std::uint64_t m_now = 0;
    TNoticeBar m_notices;
};

} // namespace mapedit
