#include "editing/undo_log.h"

#include "map/map_state.h"
#include "map/object_catalogue.h"

#include <cassert>
#include <limits>
#include <utility>

// Sections: cells and maps - memory - strokes - whole maps - undo and redo - saved point

namespace mapedit {

namespace {

constexpr std::size_t GridCells = static_cast<std::size_t>(MaxMapWidth) * MaxMapHeight;
constexpr std::uint64_t NoPosition = std::numeric_limits<std::uint64_t>::max();

// What one heap block costs beyond its bytes: glibc's header and its rounding to 16 bytes.
constexpr std::size_t BlockCharge = 32;

std::size_t CellIndex(int column, int row) {
    assert(column >= 1 && column <= MaxMapWidth && row >= 1 && row <= MaxMapHeight &&
           "cell outside the grid");
    return static_cast<std::size_t>(row - 1) * MaxMapWidth + static_cast<std::size_t>(column - 1);
}

TCellPicture PictureBit(std::uint8_t bits, int bit) {
    return (bits >> bit) & 1 ? TCellPicture::Placed : TCellPicture::Loaded;
}

std::uint8_t PictureBits(TCellContent before, TCellContent after) {
    return static_cast<std::uint8_t>((before.Picture == TCellPicture::Placed ? 1 : 0) |
                                     (after.Picture == TCellPicture::Placed ? 2 : 0));
}

// Two contents show the same thing: the same code and, for an object, the same picture.
bool SameLook(TCellContent a, TCellContent b) {
    if (a.Code != b.Code) {
        return false;
    }
    return !FindObjectKind(a.Code) || a.Picture == b.Picture;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Cells and maps

std::string_view CellPictureName(TCellContent cell) {
    const TObjectKind* kind = FindObjectKind(cell.Code);
    if (!kind) {
        return {};
    }
    return cell.Picture == TCellPicture::Placed ? kind->PlacePicture : kind->MapPicture;
}

TWholeMap TWholeMap::Empty(int width, int height) {
    TWholeMap map;
    map.Width = width;
    map.Height = height;
    map.Codes.assign(static_cast<std::size_t>(width) * height, 0);
    return map;
}

TCellContent TWholeMap::Cell(int column, int row) const {
    assert(column >= 1 && column <= Width && row >= 1 && row <= Height && "cell outside the map");
    const std::size_t i =
        static_cast<std::size_t>(row - 1) * Width + static_cast<std::size_t>(column - 1);
    const bool placed = !Placed.empty() && Placed[i];
    return {Codes[i], placed ? TCellPicture::Placed : TCellPicture::Loaded};
}

void TWholeMap::SetCell(int column, int row, TCellContent content) {
    assert(column >= 1 && column <= Width && row >= 1 && row <= Height && "cell outside the map");
    const std::size_t i =
        static_cast<std::size_t>(row - 1) * Width + static_cast<std::size_t>(column - 1);
    Codes[i] = content.Code;
    if (content.Picture == TCellPicture::Placed && Placed.empty()) {
        Placed.assign(Codes.size(), false);
    }
    if (!Placed.empty()) {
        Placed[i] = content.Picture == TCellPicture::Placed;
    }
}

bool operator==(const TWholeMap& a, const TWholeMap& b) {
    if (a.Width != b.Width || a.Height != b.Height || a.ScrollMapX != b.ScrollMapX ||
        a.ScrollMapY != b.ScrollMapY || a.CursorColumn != b.CursorColumn ||
        a.CursorRow != b.CursorRow || a.CursorX != b.CursorX || a.CursorY != b.CursorY ||
        a.Codes != b.Codes) {
        return false;
    }
    for (std::size_t i = 0; i < a.Codes.size(); ++i) {
        const bool placedA = i < a.Placed.size() && a.Placed[i];
        const bool placedB = i < b.Placed.size() && b.Placed[i];
        if (placedA != placedB) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Memory

TUndoLog::TUndoLog(std::size_t budgetBytes) : m_budget(budgetBytes), m_strokeIndex(GridCells, -1) {
    // The open stroke's buffers are held for the log's life: a stroke changes each cell of the
    // grid at most once, so they never grow.
    m_stroke.reserve(GridCells);
    m_bytes = m_strokeIndex.capacity() * sizeof(std::int32_t) +
              m_stroke.capacity() * sizeof(TCellChange) + 2 * BlockCharge;
}

std::size_t TUndoLog::StepBytes(const TStep& step) {
    // A deque keeps its steps in blocks of 512 bytes (or of one step, if larger) and a pointer
    // to each block; every step is charged its share.
    constexpr std::size_t PerBlock = sizeof(TStep) < 512 ? 512 / sizeof(TStep) : 1;
    constexpr std::size_t BlockBytes = sizeof(TStep) < 512 ? 512 : sizeof(TStep);
    std::size_t bytes = (BlockBytes + BlockCharge + sizeof(void*)) / PerBlock + 1;
    if (step.Changes.capacity() > 0) {
        bytes += step.Changes.capacity() * sizeof(TCellChange) + BlockCharge;
    }
    if (step.Map.Codes.capacity() > 0) {
        bytes += step.Map.Codes.capacity() * sizeof(std::uint16_t) + BlockCharge;
    }
    if (step.Map.Placed.capacity() > 0) {
        bytes += (step.Map.Placed.capacity() + 7) / 8 + BlockCharge;
    }
    return bytes;
}

void TUndoLog::Evict() {
    // The oldest steps go first; past them, the redo steps furthest from the present. The
    // newest step always stays: one step is far below any sensible budget.
    while (m_bytes > m_budget && m_undo.size() > 1) {
        m_bytes -= StepBytes(m_undo.front());
        m_baseId = m_undo.front().Id;
        m_undo.pop_front();
    }
    while (m_bytes > m_budget && !m_redo.empty() && m_undo.size() + m_redo.size() > 1) {
        m_bytes -= StepBytes(m_redo.front());
        if (m_redo.front().Id == m_savedId) {
            m_savedId = NoPosition;
        }
        m_redo.pop_front();
    }
}

void TUndoLog::DropRedo() {
    for (const TStep& step : m_redo) {
        m_bytes -= StepBytes(step);
        if (step.Id == m_savedId) {
            m_savedId = NoPosition; // the saved map can no longer be reached
        }
    }
    m_redo.clear();
}

void TUndoLog::AddStep(TStep step) {
    DropRedo();
    step.Id = m_nextId++;
    m_bytes += StepBytes(step);
    m_undo.push_back(std::move(step));
    Evict();
}

void TUndoLog::Clear() {
    EndStroke();
    const bool saved = !HasUnsavedChanges();
    for (const TStep& step : m_undo) {
        m_bytes -= StepBytes(step);
    }
    m_undo.clear();
    DropRedo();
    m_baseId = m_nextId++;
    m_savedId = saved ? m_baseId : NoPosition;
}

// ---------------------------------------------------------------------------------------------
// Strokes

void TUndoLog::CellChanged(int column, int row, TCellContent before, TCellContent after) {
    const std::size_t cell = CellIndex(column, row);
    m_strokeOpen = true;
    std::int32_t& index = m_strokeIndex[cell];
    if (index >= 0) {
        TCellChange& change = m_stroke[static_cast<std::size_t>(index)];
        change.After = after.Code;
        change.Pictures = static_cast<std::uint8_t>(
            (change.Pictures & 1) | (after.Picture == TCellPicture::Placed ? 2 : 0));
        return;
    }
    index = static_cast<std::int32_t>(m_stroke.size());
    m_stroke.push_back(
        {static_cast<std::uint16_t>(cell), before.Code, after.Code, PictureBits(before, after)});
}

void TUndoLog::EndStroke() {
    if (!m_strokeOpen) {
        return;
    }
    m_strokeOpen = false;
    TStep step;
    for (const TCellChange& change : m_stroke) {
        m_strokeIndex[change.Cell] = -1;
        // A cell erased and placed back as it was is no change.
        if (!SameLook({change.Before, PictureBit(change.Pictures, 0)},
                      {change.After, PictureBit(change.Pictures, 1)})) {
            step.Changes.push_back(change);
        }
    }
    m_stroke.clear();
    if (step.Changes.empty()) {
        return;
    }
    step.Changes.shrink_to_fit();
    AddStep(std::move(step));
}

// ---------------------------------------------------------------------------------------------
// Whole maps

void TUndoLog::PushWholeMap(TWholeMap before) {
    // The map after the step is the target's own until the step is undone; it is taken from the
    // target then, so a step holds one map, not two.
    EndStroke();
    TStep step;
    step.WholeMap = true;
    step.Map = std::move(before);
    step.Map.Codes.shrink_to_fit();
    step.Map.Placed.shrink_to_fit();
    AddStep(std::move(step));
}

void TUndoLog::SwapWholeMap(TStep& step, IUndoTarget& target) {
    TWholeMap current = target.CaptureMap();
    current.Codes.shrink_to_fit();
    current.Placed.shrink_to_fit();
    target.ReplaceMap(step.Map);
    m_bytes -= StepBytes(step);
    step.Map = std::move(current);
    m_bytes += StepBytes(step);
}

// ---------------------------------------------------------------------------------------------
// Undo and redo

bool TUndoLog::Undo(IUndoTarget& target) {
    EndStroke();
    if (m_undo.empty()) {
        return false;
    }
    TStep step = std::move(m_undo.back());
    m_undo.pop_back();
    if (step.WholeMap) {
        SwapWholeMap(step, target);
    } else {
        for (auto it = step.Changes.rbegin(); it != step.Changes.rend(); ++it) {
            target.SetCell(it->Cell % MaxMapWidth + 1, it->Cell / MaxMapWidth + 1,
                           {it->Before, PictureBit(it->Pictures, 0)});
        }
    }
    m_redo.push_back(std::move(step));
    Evict();
    return true;
}

bool TUndoLog::Redo(IUndoTarget& target) {
    EndStroke();
    if (m_redo.empty()) {
        return false;
    }
    TStep step = std::move(m_redo.back());
    m_redo.pop_back();
    if (step.WholeMap) {
        SwapWholeMap(step, target);
    } else {
        for (const TCellChange& change : step.Changes) {
            target.SetCell(change.Cell % MaxMapWidth + 1, change.Cell / MaxMapWidth + 1,
                           {change.After, PictureBit(change.Pictures, 1)});
        }
    }
    m_undo.push_back(std::move(step));
    Evict();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Saved point

std::uint64_t TUndoLog::Position() const {
    return m_undo.empty() ? m_baseId : m_undo.back().Id;
}

void TUndoLog::MarkSaved() {
    EndStroke();
    m_savedId = Position();
}

bool TUndoLog::HasUnsavedChanges() const {
    return m_strokeOpen || Position() != m_savedId;
}

} // namespace mapedit
