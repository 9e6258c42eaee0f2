#pragma once

namespace mapedit {

// The Z of every sprite of the editor's scene, lowest drawn first. Among equal Z the sprite
// created last is drawn first.
enum TSceneZ : int {
    BackdropZ = -1,     // the drifting backdrop, tiled over the whole screen
    RulerZ = 0,         // the ruler grid over the map view
    MapObjectZ = 1,     // the map's objects: above the ruler, under the tool panel
    PanelBackZ = 2,     // the tool panel's background
    PaletteZ = 3,       // the palette slots and the tab buttons on the panel
    WinPasteZ = 4,      // the preview of the object to place
    MapViewLayerZ = 97, // markers and dimming, or the overview, over the map view
    EditOverlayZ = 98,  // the selection, a dragged rectangle and the notice, over the markers
    PositionCurZ = 99,  // the cell cursor
    EditCursorZ = 100,  // the pointer, above everything
};

} // namespace mapedit
