#pragma once
#include "map/map_state.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

// The undo log: the editor's steps (strokes of placing and erasing, whole new maps and loads)
// kept as small records of codes, never as sprites, and applied back through IUndoTarget.
//
// Sections: cells and maps - the target - the log

namespace mapedit {

// ---------------------------------------------------------------------------------------------
// Cells and maps

// TCellPicture and TCellContent, what a cell shows, are the map state's own (map/map_state.h).

// The name of the picture that shows `cell`, or an empty name for a cell without an object
// (code 0, or a code outside 1..46).
std::string_view CellPictureName(TCellContent cell);

// A whole map with its view: what a new map or a load replaces and what undoing it brings back.
struct TWholeMap {
    int Width = 0;
    int Height = 0;
    int ScrollMapX = 0;
    int ScrollMapY = 0;
    int CursorColumn = 1; // PosX
    int CursorRow = 1;    // PosY
    int CursorX = 0;      // the cursor sprite's screen position
    int CursorY = 0;
    // Width x Height codes, row by row as "Map0.nlr" orders them, and beside each whether its
    // object shows the placing picture (empty when none does); cells beyond the size are empty.
    std::vector<std::uint16_t> Codes;
    std::vector<bool> Placed;

    static TWholeMap Empty(int width, int height);
    TCellContent Cell(int column, int row) const;
    void SetCell(int column, int row, TCellContent content);
    // The same map, view and cursor; an empty Placed equals one that is all false.
    friend bool operator==(const TWholeMap& a, const TWholeMap& b);
};

// ---------------------------------------------------------------------------------------------
// The target

// What the log needs of the map's owner (codes, sprites, view and cursor) to undo and redo.
class IUndoTarget {
public:
    virtual ~IUndoTarget() = default;
    // Gives cell (column, row) this code and an object with this picture, replacing what is
    // there; the cursor and the view stay.
    virtual void SetCell(int column, int row, TCellContent content) = 0;
    // The whole map as it is now, with its view and cursor.
    virtual TWholeMap CaptureMap() const = 0;
    // Replaces the whole map, its size, view and cursor.
    virtual void ReplaceMap(const TWholeMap& map) = 0;
};

// ---------------------------------------------------------------------------------------------
// The log

// The undo and redo steps of one editor. A stroke collects every cell change from the first
// change until EndStroke; a whole-map step keeps the map it replaced. Memory is held under a
// byte budget by dropping the oldest steps; the bytes are counted as the allocator is asked for
// them (every block's capacity plus a fixed charge per block), so MemoryBytes() is what the log
// really holds, give or take the allocator's rounding.
class TUndoLog {
public:
    // 14 MiB (14.7 MB) of counted bytes: the heap really held stays under 16 MB.
    static constexpr std::size_t DefaultBudget = 14u << 20;

    explicit TUndoLog(std::size_t budgetBytes = DefaultBudget);
    TUndoLog(const TUndoLog&) = delete;
    TUndoLog& operator=(const TUndoLog&) = delete;

    // A cell changed by placing or erasing: from `before` to `after`. Opens a stroke if none is
    // open; a cell changed again in the same stroke keeps its first `before`.
    void CellChanged(int column, int row, TCellContent before, TCellContent after);
    // Neither placing nor erasing is active any more: the open stroke becomes one step (none if
    // it changed nothing in the end). A new step drops the redo steps.
    void EndStroke();

    // A new map or a load has just replaced `before` (taken with CaptureMap before the command
    // touched anything): one step. Ends an open stroke first.
    void PushWholeMap(const TWholeMap& before);

    bool CanUndo() const { return !m_undo.empty() || m_strokeOpen; }
    bool CanRedo() const { return !m_redo.empty() && !m_strokeOpen; }
    // Ends an open stroke, then takes back the newest step; false when there is none.
    bool Undo(IUndoTarget& target);
    // Makes the newest undone step again; false when there is none.
    bool Redo(IUndoTarget& target);

    // The map now is the one on disk (saved or just loaded).
    void MarkSaved();
    // Whether the map differs from the one last marked saved, as far as the steps tell.
    bool HasUnsavedChanges() const;

    std::size_t UndoSteps() const { return m_undo.size(); }
    std::size_t RedoSteps() const { return m_redo.size(); }
    std::size_t MemoryBytes() const { return m_bytes; }
    std::size_t BudgetBytes() const { return m_budget; }

    // Forgets every step (the form's teardown; tests).
    void Clear();

private:
    // One cell of a stroke: its place in the grid and its content before and after.
    struct TCellChange {
        std::uint16_t Cell; // (row - 1) * 128 + (column - 1)
        std::uint16_t Before;
        std::uint16_t After;
        std::uint8_t Pictures; // bit 0: before placed, bit 1: after placed
    };
    // A whole map as a step keeps it: the size, view and cursor, and the cells packed (see
    // PackMap in the source: one byte a cell with runs of equal cells folded, two bytes a cell
    // only for a map with a code of 255 or more).
    struct TPackedMap {
        int Width = 0;
        int Height = 0;
        int ScrollMapX = 0;
        int ScrollMapY = 0;
        int CursorColumn = 1;
        int CursorRow = 1;
        int CursorX = 0;
        int CursorY = 0;
        std::vector<std::uint8_t> Cells;
    };
    struct TStep {
        std::uint64_t Id = 0;
        bool WholeMap = false;
        std::vector<TCellChange> Changes; // a stroke
        // A whole-map step keeps the other side of the step: the map before it while it can be
        // undone, the map after it while it can be redone. Undo and redo swap it with the
        // target's map.
        TPackedMap Map;
    };
    static TPackedMap PackMap(const TWholeMap& map);
    static TWholeMap UnpackMap(const TPackedMap& packed);

    static std::size_t StepBytes(const TStep& step);
    void AddStep(TStep step);
    void DropRedo();
    void Evict();
    void SwapWholeMap(TStep& step, IUndoTarget& target);
    std::uint64_t Position() const;

    std::size_t m_budget;
    std::size_t m_bytes = 0;
    std::deque<TStep> m_undo;
    std::deque<TStep> m_redo; // newest undone last
    std::uint64_t m_nextId = 1;
    std::uint64_t m_baseId = 0;  // the state before the oldest step kept
    std::uint64_t m_savedId = 0; // the position marked saved; NoPosition when out of reach

    // The open stroke: its changes, and for every cell of the grid the index of its change.
    bool m_strokeOpen = false;
    std::vector<TCellChange> m_stroke;
    std::vector<std::int32_t> m_strokeIndex;
};

} // namespace mapedit
