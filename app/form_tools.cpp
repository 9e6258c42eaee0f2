/*
 * Turns pointer cells and editing keys into map edits, and refreshes the marks drawn over the map
 * view. Strokes change Map directly, while fills, clipboard commands and selection edits go
 * through Regions. Strokes and fills take the object to place from PositionCur->Paste, the text of
 * an object code, which picking a cell rewrites. Cursor pixels derive from the map's scroll, so a
 * scroll has to be settled before the cursor is moved.
 */
#include "app/form.h"
#include "app/help_card_text.h"
#include "editing/region_tools.h"
#include "map/object_catalogue.h"
#include "palette/palette_spot.h"

#include <optional>
#include <utility>

// The form's editing tools in the map view: the cell under the pointer, strokes, rectangles and
// the selection, pick and fill, and the marks they leave over the view.

namespace mapedit {

// Only y is bounded here; x goes unchecked to MapViewCellAt, whose empty result is passed on to
// the caller.
std::optional<TCell> TForm1::EditableCellAt(int x, int y) const {
    if (m_mode != TFormMode::Editing || OverviewShown() || Map.MapWidth < 1 || Map.MapHeight < 1 ||
        y < 0 || y >= MapViewHeight) {
        return std::nullopt;
    }
    return MapViewCellAt(Map.MapWidth, Map.MapHeight, Map.ScrollMapX, Map.ScrollMapY, x, y);
}

// Keeps the cursor's cell (PosX, PosY) and its pixels (X, Y) in step. The comparison has to come
// before the assignments; a move to the cell the cursor is already on keeps the selection.
void TForm1::MoveCursorTo(TCell cell) {
    if (cell.Column != PositionCur->PosX || cell.Row != PositionCur->PosY) {
        Regions.DropSelection(); // the cursor moved without Shift
    }
    PositionCur->PosX = cell.Column;
    PositionCur->PosY = cell.Row;
    PositionCur->X = CellScreenPixel(cell.Column, Map.ScrollMapX);
    PositionCur->Y = CellScreenPixel(cell.Row, Map.ScrollMapY);
}

// Needs a stroke in progress, since m_mouseStroke is dereferenced unchecked. Last is advanced at
// once, so the next sample's line starts where this one ends.
void TForm1::StrokeTo(TCell cell) {
    const TCell last = m_mouseStroke->Last;
    m_mouseStroke->Last = cell;
    if (m_mouseStroke->Button == TMouseButton::Left) {
        MoveCursorTo(cell); // the cursor follows the painting pointer
    }
    // Null when Paste matches no object kind: a left stroke then still moves the cursor but places
    // nothing.
    const TObjectKind* kind = FindObjectKindByText(PositionCur->Paste);
    bool erased = false;
    for (const TCellPos& each : LineCells(last, cell, Map.MapWidth, Map.MapHeight)) {
        if (m_mouseStroke->Button == TMouseButton::Right) {
            // EraseObject stands left of || so that it runs for every cell; the other way round,
            // the first erased cell would short-circuit the rest of the line.
            erased = Map.EraseObject(each.Column, each.Row) || erased;
        } else if (kind) {
            Map.PlaceObject(each.Column, each.Row, *kind);
        }
    }
    if (erased) {
        Beep();
    }
}

void TForm1::PickAt(TCell cell) {
    const std::uint16_t code = Map.Code(cell.Column, cell.Row);
    const std::optional<TPaletteSpot> spot = PaletteSpotOfCode(code);
    if (!spot) {
        return; // an empty cell, or a code no palette slot offers
    }
    // Tabs count from 1 and Buttons from 0: for spot->Tab 3, Buttons[2] becomes active and the
    // others are cleared.
    for (int tab = 1; tab <= static_cast<int>(Buttons.size()); ++tab) {
        Buttons[static_cast<std::size_t>(tab - 1)]->Active = tab == spot->Tab ? 1 : 0;
    }
    ShowPalettePage(spot->Tab, PaletteItems, ItemList);
    PositionCur->Paste = std::to_string(code);
    WinPaste->PreviewFrame = 0;
}

void TForm1::FillAround(TCell cell) {
    if (const std::optional<std::uint16_t> code = ChosenCode()) {
        Regions.FillAround(cell, *code);
    }
}

std::optional<std::uint16_t> TForm1::ChosenCode() const {
    if (const TObjectKind* kind = FindObjectKindByText(PositionCur->Paste)) {
        return kind->Code;
    }
    return std::nullopt;
}

// Each handled key sets m_editingKeysHeldOver, even when there was no selection or clipboard to
// act on; other keys return before it.
void TForm1::RegionKey(TKey key) {
    const TCellPos cursor{PositionCur->PosX, PositionCur->PosY};
    switch (key) {
    case TKey::Copy:
        if (Regions.HasSelection()) {
            Notify({CopiedNotice(Regions.Copy())});
        }
        break;
    case TKey::Cut:
        if (Regions.HasSelection()) {
            Notify({CutNotice(Regions.Cut())});
        }
        break;
    case TKey::Paste:
        if (Regions.HasClipboard()) {
            Notify({PastedNotice(Regions.Paste(cursor))});
        }
        break;
    case TKey::Delete: {
        // The selection, or else the cursor's cell.
        const int erased = Regions.HasSelection() ? Regions.EraseSelection()
                                                  : Regions.EraseRectangle(cursor, cursor);
        if (erased > 0) {
            Beep();
        }
        break;
    }
    default:
        return;
    }
    // The X of Ctrl+X and the like neither places nor erases until it is let go.
    m_editingKeysHeldOver = true;
}

void TForm1::SelectionKeys(TInputStates states) {
    // Keeps only bits that were clear in the tick before: with 01 before and 11 now, pressed is
    // 10, so a held key acts once. If both buttons go down in one tick, only the fill runs.
    const TInputStates pressed = states & ~m_statesBefore;
    if ((pressed & StateBit(isButton1)) != 0) {
        if (const std::optional<std::uint16_t> code = ChosenCode()) {
            Regions.FillSelection(*code);
        }
        m_editingKeysHeldOver = true;
    } else if ((pressed & StateBit(isButton2)) != 0) {
        if (Regions.EraseSelection() > 0) {
            Beep();
        }
        m_editingKeysHeldOver = true;
    }
}

void TForm1::UpdateEditOverlay() {
    std::optional<TEditOverlay::TFrame> selection;
    std::optional<TEditOverlay::TFrame> dragged;
    // In the overview both frames stay empty, so Update is given no selection or dragged
    // rectangle.
    if (!OverviewShown()) {
        if (const std::optional<TCellRect> cells = Regions.Selection()) {
            selection = TEditOverlay::TFrame{*cells, TRegionFrameKind::Selection};
        }
        if (m_mouseRect && !m_mouseRect->Select) {
            if (const std::optional<TCellRect> cells = RectFromCorners(
                    m_mouseRect->Anchor, m_mouseRect->Corner, Map.MapWidth, Map.MapHeight)) {
                dragged = TEditOverlay::TFrame{*cells, m_mouseRect->Button == TMouseButton::Left
                                                           ? TRegionFrameKind::Fill
                                                           : TRegionFrameKind::Erase};
            }
        }
    }
    const int x = static_cast<int>(PositionCur->X);
    const int y = static_cast<int>(PositionCur->Y);
    EditOverlay->Update(selection, dragged, Map.ScrollMapX, Map.ScrollMapY,
                        {x, y, x + CellSize, y + CellSize}, m_platform.NowMs());
}

void TForm1::Notify(const std::vector<std::string>& lines) {
    std::vector<std::string> all = lines;
    // Reads and clears the flag LoadMap sets, so the extra line joins just the first notice after
    // that load.
    if (std::exchange(m_keptNoticePending, false)) {
        all.push_back(KeptInHistoryNotice(""));
    }
    EditOverlay->Notices().Show(m_platform, all);
}

void TForm1::Beep() {
    if (!m_beepedThisTick) {
        m_beepedThisTick = true;
        m_platform.Beep();
    }
}

void TForm1::ClickMapView(int x, int y) {
    if (Map.MapWidth < 1 || Map.MapHeight < 1) {
        return; // before the first map there is no cell to go to
    }
    const std::optional<TCell> cell =
        OverviewShown()
            ? OverviewCellAt(OverviewLayoutFor(Map.MapWidth, Map.MapHeight), x, y)
            : MapViewCellAt(Map.MapWidth, Map.MapHeight, Map.ScrollMapX, Map.ScrollMapY, x, y);
    if (!cell) {
        return;
    }
    if (OverviewShown()) {
        // The objects move with the view, as they do when the cursor pushes it.
        const TScroll scroll = ScrollCentredOn(Map.MapWidth, Map.MapHeight, *cell);
        // ScrollView takes a difference, not a position: from scroll 5 to 12 it is given 7. This
        // must precede MoveCursorTo, which works out the cursor's pixels from the new scroll.
        Map.ScrollView(scroll.ScrollMapX - Map.ScrollMapX, scroll.ScrollMapY - Map.ScrollMapY,
                       true);
    }
    // The next tick's cursor update places or erases there when a button is held.
    MoveCursorTo(*cell);
}

} // namespace mapedit
