/*
 * Turns the selection and the clipboard into cell changes for the map document. An editing command
 * reads the codes through Grid, has a region tool work out the changes and returns the count from
 * ApplyChanges. The selection is kept as two raw corners and clipped on every use, so it follows
 * the map's current size.
 */
#include "editing/region_editor.h"

namespace mapedit {

TMapCodes TRegionEditor::Grid() const {
    const TMapState& map = m_document.Map();
    return {map.MapWidth, map.MapHeight, map.ScrMap()};
}

std::optional<TCellRect> TRegionEditor::Selection() const {
    if (!m_selected) {
        return std::nullopt;
    }
    const TMapState& map = m_document.Map();
    return RectFromCorners(m_anchor, m_corner, map.MapWidth, map.MapHeight);
}

void TRegionEditor::ExtendSelection(TCellPos from, TCellPos to) {
    // Only a new selection takes `from`. Steps from column 3 to 4 and then to 5 keep the anchor at
    // 3 and move the corner to 5.
    if (!m_selected) {
        m_selected = true;
        m_anchor = from;
    }
    m_corner = to;
}

void TRegionEditor::Select(TCellPos anchor, TCellPos corner) {
    m_selected = true;
    m_anchor = anchor;
    m_corner = corner;
}

int TRegionEditor::FillSelection(std::uint16_t code) {
    const std::optional<TCellRect> rect = Selection();
    return rect ? FillRectangle({rect->Left, rect->Top}, {rect->Right, rect->Bottom}, code) : 0;
}

int TRegionEditor::EraseSelection() {
    const std::optional<TCellRect> rect = Selection();
    return rect ? EraseRectangle({rect->Left, rect->Top}, {rect->Right, rect->Bottom}) : 0;
}

int TRegionEditor::Copy() {
    const std::optional<TCellRect> rect = Selection();
    // Without a selection the old clipboard stays.
    if (!rect) {
        return 0;
    }
    m_clipboard = CopyRegion(Grid(), {rect->Left, rect->Top}, {rect->Right, rect->Bottom});
    // Can be 0 although the clipboard was replaced, when the selected cells are all empty.
    return m_clipboard.OccupiedCells();
}

int TRegionEditor::Cut() {
    if (!HasSelection()) {
        return 0;
    }
    Copy();
    return EraseSelection();
}

int TRegionEditor::Paste(TCellPos topLeft) {
    if (m_clipboard.Empty()) {
        return 0;
    }
    return m_document.ApplyChanges(PasteRegion(Grid(), m_clipboard, topLeft));
}

int TRegionEditor::FillRectangle(TCellPos a, TCellPos b, std::uint16_t code) {
    return m_document.ApplyChanges(FillRect(Grid(), a, b, code));
}

int TRegionEditor::EraseRectangle(TCellPos a, TCellPos b) {
    return m_document.ApplyChanges(EraseRect(Grid(), a, b));
}

int TRegionEditor::FillAround(TCellPos start, std::uint16_t code) {
    return m_document.ApplyChanges(FloodFill(Grid(), start, code));
}

} // namespace mapedit
