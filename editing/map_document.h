#pragma once
#include "editing/map_state.h"
#include "editing/position_cursor.h"
#include "editing/region_tools.h"
#include "editing/undo_log.h"
#include "map/history.h"
#include "map/map_files.h"
#include "map/result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Sections: the map and its cursor - undo and redo - the history - commands

namespace mapedit {

// What a command did besides succeeding, for the form to show.
struct TCommandDone {
    // The map the command threw away had unsaved work and was handed to the history.
    bool KeptInHistory = false;
};
// A command's result: what it did, or the message of its failure.
using TCommandResult = TResult<TCommandDone>;

// The map being edited as a document: the map state, the undo log, the history, the autosave,
// whether there are unsaved changes, and the new, load and save commands. It never calls the
// form: a command returns its result, and the form decides what the screen does with it. Each
// editing tool asks it for one undoable change.
class TMapDocument {
public:
    // Map files are read from and written to `mapFolder`. Maps that a save replaces or that the
    // editor discards unsaved are kept in the history in `historyFolder`; without one nothing
    // is kept.
    TMapDocument(TSpriteEngine& engine, const TPictureList& dxImage,
                 std::filesystem::path mapFolder,
                 std::optional<std::filesystem::path> historyFolder);
    TMapDocument(const TMapDocument&) = delete;
    TMapDocument& operator=(const TMapDocument&) = delete;

    const std::filesystem::path& MapFolder() const { return m_mapFolder; }

    // --- the map and its cursor ---
    TMapState& Map() { return m_map; }
    const TMapState& Map() const { return m_map; }
    // The cell cursor that an undo step of a whole map puts back where it was. The scene makes
    // it; until then (and after it is gone) there is none.
    void AttachCursor(TPositionCur* cursor) { m_cursor = cursor; }
    // Finishes or undoes a save that a crash interrupted, before anything reads the pair. The map
    // in memory is not touched; should the repair fail, the next load or save says why.
    void RecoverInterruptedSave();

    // --- undo and redo ---
    void Undo();
    void Redo();
    // The stroke of placing and erasing in progress is over.
    void EndStroke() { m_undoLog.EndStroke(); }
    // The cells one region tool changes (a rectangle, a fill, a cut, a paste), as one undo step
    // of its own: each cell takes its new code, an object code with the picture of a placed
    // object. Returns how many cells changed.
    int ApplyChanges(std::span<const TRegionChange> changes);
    const TUndoLog& UndoLog() const { return m_undoLog; }

    // --- the history ---
    // Takes the autosave when the map has had unsaved changes for a minute of the clock `now`
    // runs on, and reports snapshots that failed.
    void CheckAutosave(std::uint64_t now);
    // Milliseconds until CheckAutosave has work, -1 when it has none coming.
    int MsUntilAutosave(std::uint64_t now) const;
    static constexpr std::uint64_t AutosaveIntervalMs = 60000;
    THistory* History() const { return m_history.get(); }
    // Keeps the map in the history before it is thrown away, when it has unsaved changes and
    // holds any object (an empty map is nothing to keep).
    // True when it was handed to the history.
    bool KeepDiscardedMap();
    // Waits until the history has written what it was given and reports what failed: the
    // snapshot of a discarded map is on disk before the editor ends.
    void FlushHistory();
    // When set, the one-line warnings of the history go here instead of standard error.
    std::vector<std::string>* WarningLog = nullptr;

    // --- commands ---
    // An empty map of the given size, the cursor on cell (1, 1); one undo step.
    TCommandResult NewMap(int width, int height);
    // Reads the pair; only when both files are whole does the map become the one on disk (one
    // undo step), so a failed load keeps the work.
    TCommandResult Load();
    // Writes the pair, keeping the one it replaces in the history.
    TCommandResult Save();
    // Makes `map` the editor's map, the cursor on cell (1, 1): what a load does once both files
    // are read.
    void ReplaceMap(const TMapSnapshot& map);

private:
    // Cell changes made while an undo step is applied are not new steps: the flag is up from
    // the guard's making until it goes, however the step ends.
    class TApplyingUndo {
    public:
        explicit TApplyingUndo(bool& flag) : m_flag(flag) { m_flag = true; }
        ~TApplyingUndo() { m_flag = false; }
        TApplyingUndo(const TApplyingUndo&) = delete;
        TApplyingUndo& operator=(const TApplyingUndo&) = delete;

    private:
        bool& m_flag;
    };
    class TUndoTarget;

    void Warn(const std::string& message);
    void ReportHistoryFailures();

    TMapState m_map;
    TPositionCur* m_cursor = nullptr;
    std::filesystem::path m_mapFolder;
    TUndoLog m_undoLog;
    bool m_applyingUndo = false;
    std::unique_ptr<THistory> m_history;
    std::optional<std::uint64_t> m_unsavedSince; // the time the unsaved changes were seen
};

} // namespace mapedit
