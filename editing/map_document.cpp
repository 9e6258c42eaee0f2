/*
 * Holds the map being edited together with its undo log, its history and its autosave clock. Edits
 * reach the log through the CellChanged callback. Undo and redo run the other way, through a
 * TUndoTarget that writes to the map while a flag keeps those writes out of the log. NewMap and
 * Load replace the whole map, so they offer unsaved work to the history and capture the old map
 * before they touch it. Calls that build a TUndoTarget need the cursor attached first.
 */
#include "editing/map_document.h"

#include <cassert>
#include <iostream>
#include <utility>

namespace mapedit {

// ---------------------------------------------------------------------------------------------
// The map and its cursor

// The map's owner as the undo log sees it: the map state's codes, pictures and sprites, the view
// and the cell cursor.
class TMapDocument::TUndoTarget final : public IUndoTarget {
public:
    TUndoTarget(TMapState& map, TPositionCur* cursor) : m_map(map), m_cursor(cursor) {
        assert(m_cursor && "an undo step needs the cell cursor");
    }
    void SetCell(int column, int row, TCellContent content) override {
        m_map.SetCell(column, row, content);
    }
    TWholeMap CaptureMap() const override {
        TWholeMap whole = TWholeMap::Empty(m_map.MapWidth, m_map.MapHeight);
        whole.ScrollMapX = m_map.ScrollMapX;
        whole.ScrollMapY = m_map.ScrollMapY;
        whole.CursorColumn = m_cursor->PosX;
        whole.CursorRow = m_cursor->PosY;
        whole.CursorX = static_cast<int>(m_cursor->X);
        whole.CursorY = static_cast<int>(m_cursor->Y);
        for (int r = 1; r <= m_map.MapHeight; ++r) {
            for (int c = 1; c <= m_map.MapWidth; ++c) {
                // Cells with code 0 stay as TWholeMap::Empty made them.
                if (m_map.Code(c, r) != 0) {
                    whole.SetCell(c, r, m_map.Cell(c, r));
                }
            }
        }
        return whole;
    }
    // Puts back what CaptureMap took, the scroll position and the cursor's place included, where
    // TMapDocument::ReplaceMap resets the cursor.
    void ReplaceMap(const TWholeMap& whole) override {
        // Two grids of the whole 128 x 80: off the stack.
        const auto map = std::make_unique<TMapSnapshot>();
        map->Width = whole.Width;
        map->Height = whole.Height;
        map->ScrollMapX = whole.ScrollMapX;
        map->ScrollMapY = whole.ScrollMapY;
        for (int r = 1; r <= whole.Height; ++r) {
            for (int c = 1; c <= whole.Width; ++c) {
                const TCellContent cell = whole.Cell(c, r);
                map->Codes(c, r) = cell.Code;
                map->Pictures(c, r) = cell.Picture;
            }
        }
        m_map.ReplaceMap(*map);
        m_cursor->PosX = whole.CursorColumn;
        m_cursor->PosY = whole.CursorRow;
        m_cursor->X = whole.CursorX;
        m_cursor->Y = whole.CursorY;
    }

private:
    TMapState& m_map;
    TPositionCur* m_cursor;
};

TMapDocument::TMapDocument(TSpriteEngine& engine, const TPictureList& dxImage,
                           std::filesystem::path mapFolder,
                           std::optional<std::filesystem::path> historyFolder)
    : m_map(engine, dxImage), m_mapFolder(std::move(mapFolder)) {
    if (historyFolder) {
        m_history = std::make_unique<THistory>(std::move(*historyFolder));
    }
    // Every cell that placing and erasing change goes into the open stroke of the undo log.
    m_map.CellChanged = [this](const TCellChange& change) {
        // Undo and redo change cells through the same map, so this test keeps their changes from
        // becoming new steps. The lambda holds this, so the document must stay at one address.
        if (!m_applyingUndo) {
            m_undoLog.CellChanged(change.Column, change.Row, {change.OldCode, change.OldPicture},
                                  {change.NewCode, change.NewPicture});
        }
    };
}

void TMapDocument::RecoverInterruptedSave() {
    // Should it fail, the next load or save, which repair first too, says why.
    static_cast<void>(RecoverMapPair(m_mapFolder));
}

// ---------------------------------------------------------------------------------------------
// Undo and redo

void TMapDocument::Undo() {
    TUndoTarget target(m_map, m_cursor);
    // Raised before the log starts writing cells, and lowered on leaving the function even if a
    // step throws.
    const TApplyingUndo applying(m_applyingUndo);
    m_undoLog.Undo(target);
}

int TMapDocument::ApplyChanges(std::span<const TRegionChange> changes) {
    // Returns before EndStroke: with nothing to change, a stroke in progress stays open.
    if (changes.empty()) {
        return 0;
    }
    // Closes a stroke still open, so that its cells and these do not end up in one step. The cells
    // below reach the log through CellChanged, and the second EndStroke closes their step.
    m_undoLog.EndStroke();
    for (const TRegionChange& change : changes) {
        m_map.SetCell(
            change.Column, change.Row,
            {change.NewCode, change.NewCode != 0 ? TCellPicture::Placed : TCellPicture::Loaded});
    }
    m_undoLog.EndStroke();
    return static_cast<int>(changes.size());
}

void TMapDocument::Redo() {
    TUndoTarget target(m_map, m_cursor);
    const TApplyingUndo applying(m_applyingUndo);
    m_undoLog.Redo(target);
}

// ---------------------------------------------------------------------------------------------
// The history

void TMapDocument::Warn(const std::string& message) {
    if (WarningLog) {
        WarningLog->push_back(message);
    } else {
        std::cerr << "mapedit: " << message << '\n';
    }
}

void TMapDocument::ReportHistoryFailures() {
    if (m_history) {
        // A snapshot taken with TakeSnapshotLater can fail after that call has returned; its
        // message is picked up here.
        for (const std::string& message : m_history->TakeFailures()) {
            Warn(message);
        }
    }
}

bool TMapDocument::KeepDiscardedMap() {
    if (!m_history || !m_undoLog.HasUnsavedChanges() || m_map.ObjectCount() == 0) {
        return false;
    }
    const THistoryResult result = m_history->TakeSnapshotLater(
        TSnapshotReason::Discarded, m_mapFolder, {m_map.MapWidth, m_map.MapHeight, m_map.ScrMap()});
    if (!result.Ok()) {
        Warn(result.Error());
    }
    return result.Ok() && result->Stored;
}

void TMapDocument::FlushHistory() {
    if (m_history) {
        // Flush comes first, or failures of snapshots still being written would be left out of the
        // report.
        m_history->Flush();
        ReportHistoryFailures();
    }
}

void TMapDocument::CheckAutosave(std::uint64_t now) {
    if (!m_history) {
        return;
    }
    ReportHistoryFailures();
    if (!m_undoLog.HasUnsavedChanges()) {
        m_unsavedSince.reset();
        return;
    }
    // The clock starts at the first check that sees unsaved changes, not at the edit. With changes
    // seen at 1000, a check at 60999 does nothing, one at 61000 takes the snapshot, and the next
    // is due at 121000.
    if (!m_unsavedSince) {
        m_unsavedSince = now;
        return;
    }
    if (now - *m_unsavedSince < AutosaveIntervalMs) {
        return;
    }
    // Set before the snapshot and whatever becomes of it, so a failing one is tried again after a
    // full interval and not at the very next check.
    m_unsavedSince = now;
    const THistoryResult result = m_history->TakeSnapshotLater(
        TSnapshotReason::Autosave, m_mapFolder, {m_map.MapWidth, m_map.MapHeight, m_map.ScrMap()});
    if (!result.Ok()) {
        Warn(result.Error());
    }
}

int TMapDocument::MsUntilAutosave(std::uint64_t now) const {
    if (!m_history || !m_unsavedSince) {
        return -1;
    }
    const std::uint64_t due = *m_unsavedSince + AutosaveIntervalMs;
    // The times are unsigned, so they are compared before subtracting. With changes seen at 1000
    // and now at 31000 the answer is 30000.
    return due <= now ? 0 : static_cast<int>(due - now);
}

// ---------------------------------------------------------------------------------------------
// Commands

TCommandResult TMapDocument::NewMap(int width, int height) {
    TCommandDone result;
    // The order matters: the history and the capture both read the old map, and the capture needs
    // the cursor's place before Reset moves it.
    result.KeptInHistory = KeepDiscardedMap();
    TWholeMap before = TUndoTarget(m_map, m_cursor).CaptureMap();
    m_cursor->Reset();
    m_map.NewMap(width, height);
    m_undoLog.PushWholeMap(before);
    return result;
}

TCommandResult TMapDocument::Save() {
    if (m_history) {
        // The pair on disk goes into the history first; a history that cannot be written is
        // told on standard error and the save goes ahead.
        const THistorySaveResult saved = SaveMapWithHistory(
            m_mapFolder, {m_map.MapWidth, m_map.MapHeight, m_map.ScrMap()}, *m_history);
        if (!saved.History.Ok()) {
            Warn(saved.History.Error());
        }
        if (!saved.Save.Ok()) {
            return Failure(saved.Save.Error());
        }
    } else {
        MAPEDIT_TRY_VOID(
            SaveMapPair(m_mapFolder, {m_map.MapWidth, m_map.MapHeight, m_map.ScrMap()}));
    }
    // This must wait until the pair is written. Marked sooner, work that a failed save left in
    // memory would be passed over by the autosave and by KeepDiscardedMap.
    m_undoLog.MarkSaved();
    m_unsavedSince.reset();
    if (m_history) {
        if (const THistoryResult removed = m_history->RemoveAutosave(m_mapFolder); !removed.Ok()) {
            Warn(removed.Error());
        }
    }
    return TCommandDone{};
}

TCommandResult TMapDocument::Load() {
    // Both files are read and checked before the map is touched: a failed load keeps the work.
    MAPEDIT_TRY(loaded, LoadMapPair(m_mapFolder));
    // Two grids of the whole 128 x 80: off the stack.
    const auto map = std::make_unique<TMapSnapshot>();
    map->Width = loaded.Width;
    map->Height = loaded.Height;
    for (int r = 1; r <= loaded.Height; ++r) {
        for (int c = 1; c <= loaded.Width; ++c) {
            map->Codes(c, r) = loaded.Code(c, r);
        }
    }
    TCommandDone kept;
    // Done after the read, so a load that fails hands nothing to the history.
    kept.KeptInHistory = KeepDiscardedMap();
    TWholeMap before = TUndoTarget(m_map, m_cursor).CaptureMap();
    ReplaceMap(*map);
    m_undoLog.PushWholeMap(before);
    // Comes after the push, so that the mark falls on the loaded map and not on the one before it.
    m_undoLog.MarkSaved(); // the map is the one on disk
    return kept;
}

void TMapDocument::ReplaceMap(const TMapSnapshot& map) {
    // Pushes no undo step and keeps nothing in the history: a caller who wants either must capture
    // or keep the old map first, as Load does.
    m_cursor->Reset();
    m_map.ReplaceMap(map);
}

} // namespace mapedit
