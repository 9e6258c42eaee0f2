#include "app/map_view_layer.h"

namespace mapedit {

TMapViewLayer::TMapViewLayer(std::function<TMapView()> view, const TPictureList& dxImage,
                             const TPicture& backdrop)
    : m_view(std::move(view)), m_outsideColour(OutsideMapColour(BackdropColour(backdrop))),
      m_overview(dxImage, BackdropColour(backdrop)) {
    Width = MapViewWidth;
    Height = MapViewHeight;
}

void TMapViewLayer::Render(TBackBuffer& buffer) {
    const TMapView view = m_view();
    if (Mode == TMapViewMode::Overview) {
        m_overview.Draw(buffer, view);
        return;
    }
    DimOutsideMap(buffer, view, m_outsideColour);
    DrawMapViewMarkers(buffer, view);
}

} // namespace mapedit
