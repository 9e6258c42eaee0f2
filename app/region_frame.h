#pragma once
#include "draw/back_buffer.h"
#include "editing/region_tools.h"

namespace mapedit {

// What a frame around cells of the map view stands for.
enum class TRegionFrameKind {
    Selection, // the selection of Shift with the arrows or Ctrl with a drag
    Fill,      // a Shift + left drag: its empty cells get the chosen object on release
    Erase,     // a Shift + right drag: its objects go on release
};

// Draws a frame around the cells of `rect` in the normal map view scrolled by (scrollX,
// scrollY) whole cells; what lies outside the map view is left out.
void DrawRegionFrame(TBackBuffer& buffer, const TCellRect& rect, int scrollX, int scrollY,
                     TRegionFrameKind kind);

} // namespace mapedit
