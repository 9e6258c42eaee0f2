#pragma once
#include "editing/map_document.h"
#include "editing/region_tools.h"

#include <cstdint>
#include <optional>

// The selection, the clipboard and the region commands of the map view. Each command works out
// its cells with the region tools and hands them to the map document as one undo step; the
// form decides which key or drag calls which.

namespace mapedit {

class TRegionEditor {
public:
    explicit TRegionEditor(TMapDocument& document) : m_document(document) {}
    TRegionEditor(const TRegionEditor&) = delete;
    TRegionEditor& operator=(const TRegionEditor&) = delete;

    // --- the selection ---
    // The selected rectangle, clipped to the current map; none when nothing is selected (or
    // what was selected lies wholly beyond a smaller map that came since).
    std::optional<TCellRect> Selection() const;
    bool HasSelection() const { return Selection().has_value(); }
    // Shift with the arrows: the selection reaches from its anchor to `to`; a new selection is
    // anchored at `from`, the cell the cursor left.
    void ExtendSelection(TCellPos from, TCellPos to);
    // Ctrl with a left drag: the selection from `anchor` to `corner`.
    void Select(TCellPos anchor, TCellPos corner);
    void DropSelection() { m_selected = false; }

    // --- commands: each returns how many cells it changed (a copy: how many objects it took) ---
    // The selection's empty cells get `code`; its occupied cells keep their objects.
    int FillSelection(std::uint16_t code);
    // Every object of the selection goes.
    int EraseSelection();
    // The selection's codes, empty cells too, become the clipboard.
    int Copy();
    // Copy, then erase the selection.
    int Cut();
    bool HasClipboard() const { return !m_clipboard.Empty(); }
    // The clipboard with its top-left cell on `topLeft`: its objects replace what they cover, its
    // empty cells leave the map as it is, and nothing goes beyond the map's edge.
    int Paste(TCellPos topLeft);
    // The rectangle with corners `a` and `b`: its empty cells get `code`, or all its objects go.
    int FillRectangle(TCellPos a, TCellPos b, std::uint16_t code);
    int EraseRectangle(TCellPos a, TCellPos b);
    // The empty area (4-connected) around `start` gets `code`.
    int FillAround(TCellPos start, std::uint16_t code);

private:
    TMapCodes Grid() const;

    TMapDocument& m_document;
    bool m_selected = false;
    TCellPos m_anchor;
    TCellPos m_corner;
    TMapRegion m_clipboard;
};

} // namespace mapedit
