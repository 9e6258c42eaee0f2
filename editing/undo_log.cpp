#include "editing/undo_log.h"

#include "map/map_state.h"
#include "map/object_catalogue.h"

#include <algorithm>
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
    if (step.Map.Cells.capacity() > 0) {
        bytes += step.Map.Cells.capacity() + BlockCharge;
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

void TUndoLog::PushWholeMap(const TWholeMap& before) {
    // The map after the step is the target's own until the step is undone; it is taken from the
    // target then, so a step holds one map, not two.
    EndStroke();
    TStep step;
    step.WholeMap = true;
    step.Map = PackMap(before);
    AddStep(std::move(step));
}

void TUndoLog::SwapWholeMap(TStep& step, IUndoTarget& target) {
    TPackedMap current = PackMap(target.CaptureMap());
    target.ReplaceMap(UnpackMap(step.Map));
    m_bytes -= StepBytes(step);
    step.Map = std::move(current);
    m_bytes += StepBytes(step);
}

// A packed map's cells: a format byte, the codes in file order, then the pictures.
//   format: the size of a code unit, 1 when every code is below 255, else 2; bit 7 set when
//           some object shows its placing picture.
//   codes:  one unit per cell (little-endian when 2 bytes), except that a run of four or more
//           equal codes, and any code equal to the marker (all ones: 255 or 65535), is written
//           as the marker, the run's length in 2 bytes and the code in one unit. The usual map
//           is mostly empty cells, so a new 128 x 80 map takes a few dozen bytes and a full one
//           of objects about 10 KB.
//   pictures (bit 7 only): one bit for each cell whose code is not 0, in cell order, set for
//           the placing picture; the pictures of empty cells are not kept.
TUndoLog::TPackedMap TUndoLog::PackMap(const TWholeMap& map) {
    TPackedMap packed;
    packed.Width = map.Width;
    packed.Height = map.Height;
    packed.ScrollMapX = map.ScrollMapX;
    packed.ScrollMapY = map.ScrollMapY;
    packed.CursorColumn = map.CursorColumn;
    packed.CursorRow = map.CursorRow;
    packed.CursorX = map.CursorX;
    packed.CursorY = map.CursorY;

    const std::vector<std::uint16_t>& codes = map.Codes;
    const std::size_t count = codes.size();
    bool wide = false;
    bool anyPlaced = false;
    std::size_t occupied = 0;
    for (std::size_t i = 0; i < count; ++i) {
        wide = wide || codes[i] >= 255;
        if (codes[i] != 0) {
            ++occupied;
            anyPlaced = anyPlaced || (i < map.Placed.size() && map.Placed[i]);
        }
    }
    const std::size_t unit = wide ? 2 : 1;
    const std::uint16_t marker = wide ? 0xFFFF : 0xFF;

    std::vector<std::uint8_t>& out = packed.Cells;
    out.reserve(1 + count * unit + (anyPlaced ? (occupied + 7) / 8 : 0));
    out.push_back(static_cast<std::uint8_t>(unit | (anyPlaced ? 0x80 : 0)));
    const auto put = [&](std::uint16_t value, std::size_t bytes) {
        out.push_back(static_cast<std::uint8_t>(value & 0xFF));
        if (bytes == 2) {
            out.push_back(static_cast<std::uint8_t>(value >> 8));
        }
    };
    for (std::size_t i = 0; i < count;) {
        const std::uint16_t code = codes[i];
        std::size_t run = 1;
        while (i + run < count && codes[i + run] == code && run < 0xFFFF) {
            ++run;
        }
        if (run >= 4 || code == marker) {
            put(marker, unit);
            put(static_cast<std::uint16_t>(run), 2);
            put(code, unit);
            i += run;
        } else {
            put(code, unit);
            ++i;
        }
    }
    if (anyPlaced) {
        std::uint8_t bits = 0;
        int used = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (codes[i] == 0) {
                continue;
            }
            if (i < map.Placed.size() && map.Placed[i]) {
                bits = static_cast<std::uint8_t>(bits | (1u << used));
            }
            if (++used == 8) {
                out.push_back(bits);
                bits = 0;
                used = 0;
            }
        }
        if (used > 0) {
            out.push_back(bits);
        }
    }
    out.shrink_to_fit();
    return packed;
}

TWholeMap TUndoLog::UnpackMap(const TPackedMap& packed) {
    TWholeMap map = TWholeMap::Empty(packed.Width, packed.Height);
    map.ScrollMapX = packed.ScrollMapX;
    map.ScrollMapY = packed.ScrollMapY;
    map.CursorColumn = packed.CursorColumn;
    map.CursorRow = packed.CursorRow;
    map.CursorX = packed.CursorX;
    map.CursorY = packed.CursorY;

    const std::vector<std::uint8_t>& in = packed.Cells;
    assert(!in.empty() && "a packed map without its format byte");
    const std::size_t unit = in[0] & 0x0F;
    const bool anyPlaced = (in[0] & 0x80) != 0;
    const std::uint16_t marker = unit == 2 ? 0xFFFF : 0xFF;
    std::size_t at = 1;
    const auto get = [&](std::size_t bytes) {
        std::uint16_t value = in[at++];
        if (bytes == 2) {
            value = static_cast<std::uint16_t>(value | in[at++] << 8);
        }
        return value;
    };
    std::vector<std::uint16_t>& codes = map.Codes;
    for (std::size_t i = 0; i < codes.size();) {
        const std::uint16_t value = get(unit);
        if (value == marker) {
            const std::size_t run = get(2);
            const std::uint16_t code = get(unit);
            assert(i + run <= codes.size() && "a run past the map's end");
            std::fill_n(codes.begin() + static_cast<std::ptrdiff_t>(i), run, code);
            i += run;
        } else {
            codes[i++] = value;
        }
    }
    if (anyPlaced) {
        map.Placed.assign(codes.size(), false);
        int used = 0;
        for (std::size_t i = 0; i < codes.size(); ++i) {
            if (codes[i] == 0) {
                continue;
            }
            map.Placed[i] = ((in[at] >> used) & 1) != 0;
            if (++used == 8) {
                ++at;
                used = 0;
            }
        }
    }
    return map;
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
