#pragma once
#include "draw/map_view.h"
#include "draw/overview.h"
#include "sprites/sprite.h"

#include <initializer_list>
#include <optional>
#include <vector>

namespace mapedit {

// What the map view shows: the map at 32 pixels per cell, or the whole map at once.
enum class TMapViewMode { Normal, Overview };

// The editor's drawing over the map view, as one sprite covering the view. In the normal view
// it dims the screen beside a map smaller than the view and marks the cells whose code has no
// picture; in the overview it replaces the whole view with the overview. Given a Z above the
// map objects and below the cell cursor and the pointer, it lies where those need it; it draws
// nothing below the map view, so the tool panel is untouched.
class TMapViewLayer : public TSprite {
public:
    TMapViewLayer(const TPictureList& dxImage, const TPicture& backdrop);

    // The tick's update: what the map view shows in this frame. The view refers to the map's
    // codes, so it is kept only until the frame is drawn; a frame drawn without an update shows
    // nothing of the layer.
    void Update(const TMapView& view) { m_view.emplace(view); }

    TMapViewMode Mode() const { return m_mode; }
    // Switches between the normal view and the overview. The scene sprites that the overview
    // replaces (the backdrop, the ruler grid, the cell cursor) are hidden while it shows: the
    // cursor would stand over it at its normal-view place, and the backgrounds would be drawn
    // for nothing under it.
    void SetMode(TMapViewMode mode, std::initializer_list<TSprite*> replaced);

    void Render(TBackBuffer& buffer) override;
    // The normal view's pixels depend on the map's size, the scroll and the codes in the view.
    bool AppendDrawKey(std::vector<std::uint64_t>& key) const override;
    void RenderTwice(TBackBuffer& first, TBackBuffer& second) override;

    TOverviewPainter& Overview() { return m_overview; }

private:
    void Draw(TBackBuffer& buffer, const TMapView& view);

    TMapViewMode m_mode = TMapViewMode::Normal;
    std::optional<TMapView> m_view;
    std::uint16_t m_outsideColour;
    TOverviewPainter m_overview;
};

} // namespace mapedit
