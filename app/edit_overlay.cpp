/*
 * Draws from the values stored by the last Update, so Update has to run before Render for the
 * frames, the scroll and the notice's clock to be current.
 */
#include "app/edit_overlay.h"

#include "map/map_geometry.h"

namespace mapedit {

TEditOverlay::TEditOverlay() {
    Width = ScreenWidth;
    Height = MapViewHeight;
}

void TEditOverlay::Update(std::optional<TFrame> selection, std::optional<TFrame> dragged,
                          int scrollX, int scrollY, const TRect& cursor, std::uint64_t now) {
    m_selection = selection;
    m_dragged = dragged;
    m_scrollX = scrollX;
    m_scrollY = scrollY;
    m_cursor = cursor;
    m_now = now;
}

TRect TEditOverlay::PaintBounds() const {
    if (!m_selection && !m_dragged && !m_notices.Visible()) {
        return {};
    }
    return GetBounds();
}

void TEditOverlay::Render(TBackBuffer& buffer) {
    // The dragged frame comes second and so lies over the selection's where they cross; the
    // notice, drawn last, covers both.
    for (const std::optional<TFrame>& frame : {m_selection, m_dragged}) {
        if (frame) {
            DrawRegionFrame(buffer, frame->Cells, m_scrollX, m_scrollY, frame->Kind);
        }
    }
    m_notices.Draw(buffer, m_now, m_cursor);
}

} // namespace mapedit
