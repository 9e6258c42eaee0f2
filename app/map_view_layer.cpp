#include "app/map_view_layer.h"

namespace mapedit {

TMapViewLayer::TMapViewLayer(const TPictureList& dxImage, const TPicture& backdrop)
    : m_outsideColour(OutsideMapColour(BackdropColour(backdrop))),
      m_overview(dxImage, BackdropColour(backdrop)) {
    Width = MapViewWidth;
    Height = MapViewHeight;
}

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
    if (m_mode == TMapViewMode::Overview) {
        m_overview.Draw(buffer, view);
        return;
    }
    DimOutsideMap(buffer, view, m_outsideColour);
    DrawMapViewMarkers(buffer, view);
}

} // namespace mapedit
