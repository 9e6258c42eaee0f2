#pragma once
#include "draw/back_buffer.h"

#include <cstdint>
#include <vector>

namespace mapedit {

// The marker of a cell whose code has no picture (47..66 from the palette, anything above 46
// from a file): a thin dashed outline with the code in the status overlay's digits, so the
// designer sees why the cell looks empty yet refuses placing. It is only drawn: the code stays
// in the map as it is.

// What a marker puts on one pixel of its cell.
enum class TMarkerInk : std::uint8_t { None, Line, Digit };

// Colours of the marker on the editor's screen: a bright line and digits that read over the
// backdrop.
constexpr std::uint16_t MarkerLineColour = ToRgb565(255, 170, 0);
constexpr std::uint16_t MarkerDigitColour = ToRgb565(255, 240, 160);

// Whether a cell of this code shows a marker: occupied, but with no picture on the map.
bool NeedsCellMarker(std::uint16_t code);

// Which pixels of a size x size cell the marker of `code` inks, row by row, top row first
// (size * size entries; empty for a size below 1). The digits are drawn only where the whole
// number fits inside the outline; a small cell shows the outline alone.
std::vector<TMarkerInk> CellMarkerMask(std::uint16_t code, int size);

// Draws the marker of `code` over the size x size cell whose top-left corner is (left, top),
// leaving out every pixel outside `clip`.
void DrawCellMarker(TBackBuffer& buffer, std::uint16_t code, int left, int top, int size,
                    const TRect& clip);

} // namespace mapedit
