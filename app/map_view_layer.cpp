/*
 * Draws the layer from the view that Update leaves in m_view. Render and RenderTwice use that view
 * up, while AppendDrawKey only reads it and so has to be called before them in a frame. Draw then
 * chooses between the overview and the normal view's dimming and markers.
 */
#include "app/map_view_layer.h"

#include <algorithm>

namespace mapedit {

TMapViewLayer::TMapViewLayer(const TPictureList& dxImage, const TPicture& backdrop)
    : m_outsideColour(OutsideMapColour(BackdropColour(backdrop))),
      m_overview(dxImage, BackdropColour(backdrop)) {
    Width = MapViewWidth;
    Height = MapViewHeight;
}

// Earlier visibility is not remembered: returning to Normal shows every sprite passed, so pass the
// same ones both ways.
void TMapViewLayer::SetMode(TMapViewMode mode, std::initializer_list<TSprite*> replaced) {
    m_mode = mode;
    for (TSprite* sprite : replaced) {
        sprite->Visible = mode == TMapViewMode::Normal;
    }
}

void TMapViewLayer::Render(TBackBuffer& buffer) {
    if (!m_view) {
        return;
    }
    const TMapView view = *m_view;
    m_view.reset();
    Draw(buffer, view);
}

// One update serves both buffers; two calls of Render would leave the second without the layer.
void TMapViewLayer::RenderTwice(TBackBuffer& first, TBackBuffer& second) {
    if (!m_view) {
        return;
    }
    const TMapView view = *m_view;
    m_view.reset();
    Draw(first, view);
    Draw(second, view);
}

bool TMapViewLayer::AppendDrawKey(std::vector<std::uint64_t>& key) const {
    if (m_mode != TMapViewMode::Normal) {
        return false;
    }
    // The leading 0 or 1 keeps a frame without a view distinct from one with a view.
    if (!m_view) {
        key.push_back(0);
        return true;
    }
    const TMapView& view = *m_view;
    const auto word = [](int value) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(value));
    };
    key.insert(key.end(), {1, word(view.MapWidth), word(view.MapHeight), word(view.ScrollMapX),
                           word(view.ScrollMapY)});
    // The cells DrawMapViewMarkers looks at.
    const int lastColumn = std::min(view.MapWidth, view.ScrollMapX + ViewColumns);
    // Cells count from 1, so a scroll of 5 starts at row 6. These bounds must match the marker
    // drawing, or a changed code could leave the key the same.
    const int lastRow = std::min(view.MapHeight, view.ScrollMapY + ViewRows);
    for (int r = std::max(1, view.ScrollMapY + 1); r <= lastRow; ++r) {
        for (int c = std::max(1, view.ScrollMapX + 1); c <= lastColumn; ++c) {
            key.push_back(view.ScrMap(c, r));
        }
    }
    return true;
}

void TMapViewLayer::Draw(TBackBuffer& buffer, const TMapView& view) {
    if (m_mode == TMapViewMode::Overview) {
        m_overview.Draw(buffer, view);
        return;
    }
    DimOutsideMap(buffer, view, m_outsideColour);
    DrawMapViewMarkers(buffer, view);
}

} // namespace mapedit
