#include "editing/undo_log.h"
#include "map/history.h"

#include "bench_support.h"
#include "editor_harness.h"

#include <benchmark/benchmark.h>

#include <array>
#include <fcntl.h>
#include <filesystem>
#include <malloc.h>
#include <random>
#include <unistd.h>

// The safety net's costs: a snapshot of a full 128 x 80 map flushed to this machine's disk, undo
// of a full-map step on the real map and sprites, and the heap the undo log really holds at its
// budget.
//
// Sections: snapshots - undo of a full map - undo memory

namespace mapedit::bench {
namespace {

using mapedit::testing::TEditorHarness;

// A folder of its own, removed with what is in it.
class TBenchFolder {
public:
    explicit TBenchFolder(const std::filesystem::path& parent) {
        static int counter = 0;
        Path = parent / ("mapedit-history-bench-" + std::to_string(::getpid()) + "-" +
                         std::to_string(counter++));
        std::filesystem::remove_all(Path);
        std::filesystem::create_directories(Path / "work");
    }
    TBenchFolder(const TBenchFolder&) = delete;
    TBenchFolder& operator=(const TBenchFolder&) = delete;
    ~TBenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    std::filesystem::path Path;
};

// ---------------------------------------------------------------------------------------------
// Snapshots

// One snapshot of a full map as the editor takes it: encoding, the comparison with the newest
// snapshot of the folder, the file written and flushed, its name linked, the oldest pruned. Each
// map differs from the one before in one cell, so every snapshot is stored. The history starts
// full (200 snapshots), as it is after a while of use. The folder is on the disk of TMPDIR.
void SnapshotFullMap(benchmark::State& state, TSnapshotReason reason, const TFileIo& io) {
    const TBenchFolder folder(std::filesystem::temp_directory_path());
    THistory history(folder.Path / "history", THistory::SystemClock, io);
    TMapGrid<std::uint16_t> codes = FullMapCodes();
    std::uint16_t step = 0;
    const auto take = [&] {
        codes(64, 40) = ++step;
        return history.TakeSnapshot(reason, folder.Path / "work",
                                    {MaxMapWidth, MaxMapHeight, codes});
    };
    TFileIo quick = TFileIo::System();
    quick.Fsync = [](int) { return 0; };
    THistory filler(folder.Path / "history", THistory::SystemClock, quick);
    for (int i = 0; i < THistory::MaxSnapshots; ++i) {
        codes(64, 40) = ++step;
        static_cast<void>(filler.TakeSnapshot(TSnapshotReason::Discarded, folder.Path / "work",
                                              {MaxMapWidth, MaxMapHeight, codes}));
    }
    ::sync(); // the filler's bytes go out before the timing starts
    for (auto _ : state) {
        const THistoryResult result = take();
        if (!result.Ok() || !result->Stored) {
            state.SkipWithError(result.Ok() ? "nothing new to keep"
                                            : ("no snapshot: " + result.Error()).c_str());
            break;
        }
    }
    history.Flush();
}

void BM_SnapshotFullMapFlushed(benchmark::State& state) {
    SnapshotFullMap(state, TSnapshotReason::Discarded, TFileIo::System());
}
BENCHMARK(BM_SnapshotFullMapFlushed)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

// The rolling autosave: the same, and the folder's previous autosave removed.
void BM_AutosaveFullMapFlushed(benchmark::State& state) {
    SnapshotFullMap(state, TSnapshotReason::Autosave, TFileIo::System());
}
BENCHMARK(BM_AutosaveFullMapFlushed)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

// Everything but the wait for the disk: what the snapshot costs the processor.
void BM_SnapshotFullMapWithoutFlush(benchmark::State& state) {
    TFileIo io = TFileIo::System();
    io.Fsync = [](int) { return 0; };
    SnapshotFullMap(state, TSnapshotReason::Discarded, io);
}
BENCHMARK(BM_SnapshotFullMapWithoutFlush)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

// What the editor waits for when the snapshot is handed to the history's thread: the encoding
// and the hand-over. The writing itself goes on beside it (and is waited for after the loop).
void BM_SnapshotFullMapHandedOver(benchmark::State& state) {
    const TBenchFolder folder(std::filesystem::temp_directory_path());
    THistory history(folder.Path / "history");
    TMapGrid<std::uint16_t> codes = FullMapCodes();
    std::uint16_t step = 0;
    for (auto _ : state) {
        codes(64, 40) = ++step;
        const THistoryResult result = history.TakeSnapshotLater(
            TSnapshotReason::Discarded, folder.Path / "work", {MaxMapWidth, MaxMapHeight, codes});
        if (!result.Ok()) {
            state.SkipWithError(result.Error().c_str());
            break;
        }
        state.PauseTiming();
        history.Flush(); // one snapshot at a time, as the editor takes them
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SnapshotFullMapHandedOver)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(40)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

// The floor of any flushed snapshot on this disk, measured in the same run: a new file of a full
// map's size written and flushed with one fsync.
void BM_FlushNewFileOfFullMapSize(benchmark::State& state) {
    const TBenchFolder folder(std::filesystem::temp_directory_path());
    const std::string bytes(20480 + 300, 'x');
    int file = 0;
    for (auto _ : state) {
        const std::string path = (folder.Path / std::to_string(file++)).string();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 ||
            ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
            ::fsync(fd) != 0) {
            state.SkipWithError("cannot write the file");
            break;
        }
        ::close(fd);
    }
}
BENCHMARK(BM_FlushNewFileOfFullMapSize)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

// ---------------------------------------------------------------------------------------------
// Undo of a full map

// Undo of "Новая карта 32х20" made over a full 128 x 80 map, through the editor's own undo: the
// full map's codes, pictures, view and cursor come back, 10,240 sprites with them, and the empty
// map is kept for redo. Redo between the timed undos is untimed.
void BM_UndoFullMapStep(benchmark::State& state) {
    TEditorHarness editor;
    FillFullMap(editor.F());
    editor.F().SpeedButton3Click();
    for (auto _ : state) {
        const TClock::time_point start = TClock::now();
        editor.F().Undo();
        const TClock::time_point end = TClock::now();
        state.SetIterationTime(Seconds(start, end));
        if (editor.Map().MapWidth != MaxMapWidth) {
            state.SkipWithError("the full map did not come back");
            break;
        }
        editor.F().Redo();
    }
}
BENCHMARK(BM_UndoFullMapStep)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

// The log's own part of that undo: the swap of the two maps' codes through a target that only
// copies them.
class TCopyTarget : public IUndoTarget {
public:
    void SetCell(int column, int row, TCellContent content) override {
        Map.SetCell(column, row, content);
    }
    TWholeMap CaptureMap() const override { return Map; }
    void ReplaceMap(const TWholeMap& map) override { Map = map; }
    TWholeMap Map = TWholeMap::Empty(32, 20);
};

void BM_UndoFullMapStepLogOnly(benchmark::State& state) {
    TCopyTarget target;
    TUndoLog log;
    TWholeMap full = TWholeMap::Empty(MaxMapWidth, MaxMapHeight);
    for (int r = 1; r <= MaxMapHeight; ++r) {
        for (int c = 1; c <= MaxMapWidth; ++c) {
            full.SetCell(c, r, {FullMapCode(c, r), TCellPicture::Loaded});
        }
    }
    log.PushWholeMap(std::move(full));
    for (auto _ : state) {
        log.Undo(target);
        log.Redo(target);
    }
}
BENCHMARK(BM_UndoFullMapStepLogOnly)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

// ---------------------------------------------------------------------------------------------
// Undo memory

// Fills a log with the heaviest steps of each kind until its budget has turned over several
// times, and reports the bytes it counts beside the heap it really holds (glibc's count of
// bytes in use, before and after; the heap figure includes the benchmark's own current map,
// some 22 KB).
// FullMaps are the worst case: random 16-bit codes, two bytes a cell. FullMapsOfObjects are the
// heaviest maps the editor makes itself: every cell an object (codes 1..66), either picture, no
// two neighbours alike, one byte a cell and a bit.
enum class TUndoWork { FullMaps, FullMapsOfObjects, LongestStrokes, OneCellStrokes };

std::size_t HeapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd; // small blocks and those given their own mapping
}

void UndoMemory(benchmark::State& state, TUndoWork work) {
    for (auto _ : state) {
        const std::size_t heapBefore = HeapInUse();
        {
            TCopyTarget target;
            target.Map = TWholeMap::Empty(MaxMapWidth, MaxMapHeight);
            auto log = std::make_unique<TUndoLog>();
            std::mt19937 random(1);
            std::size_t most = 0;
            std::size_t mostHeap = 0;
            const int steps = work == TUndoWork::OneCellStrokes ? 300000 : 1500;
            for (int step = 0; step < steps; ++step) {
                switch (work) {
                case TUndoWork::FullMaps:
                case TUndoWork::FullMapsOfObjects: {
                    TWholeMap next = TWholeMap::Empty(MaxMapWidth, MaxMapHeight);
                    for (std::uint16_t& code : next.Codes) {
                        code = static_cast<std::uint16_t>(
                            work == TUndoWork::FullMaps ? random() : random() % 66 + 1);
                    }
                    next.Placed.assign(next.Codes.size(), true);
                    TWholeMap before = target.CaptureMap();
                    target.ReplaceMap(next);
                    log->PushWholeMap(std::move(before));
                    break;
                }
                case TUndoWork::LongestStrokes:
                    for (int r = 1; r <= MaxMapHeight; ++r) {
                        for (int c = 1; c <= MaxMapWidth; ++c) {
                            const TCellContent after{static_cast<std::uint16_t>(random() | 1),
                                                     TCellPicture::Placed};
                            log->CellChanged(c, r, target.Map.Cell(c, r), after);
                            target.Map.SetCell(c, r, after);
                        }
                    }
                    log->EndStroke();
                    break;
                case TUndoWork::OneCellStrokes: {
                    const int c = step % MaxMapWidth + 1;
                    const TCellContent after{static_cast<std::uint16_t>(step / MaxMapWidth % 2)};
                    log->CellChanged(c, 1, target.Map.Cell(c, 1), after);
                    target.Map.SetCell(c, 1, after);
                    log->EndStroke();
                    break;
                }
                }
                if (step % 50 == 0) {
                    most = std::max(most, log->MemoryBytes());
                    mostHeap = std::max(mostHeap, HeapInUse() - heapBefore);
                }
            }
            state.counters["counted_MB"] = static_cast<double>(most) / 1e6;
            state.counters["heap_MB"] = static_cast<double>(mostHeap) / 1e6;
            state.counters["steps_kept"] = static_cast<double>(log->UndoSteps());
            state.counters["budget_MB"] = static_cast<double>(log->BudgetBytes()) / 1e6;
        }
    }
}

void BM_UndoMemoryFullMaps(benchmark::State& state) {
    UndoMemory(state, TUndoWork::FullMaps);
}
BENCHMARK(BM_UndoMemoryFullMaps)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_UndoMemoryFullMapsOfObjects(benchmark::State& state) {
    UndoMemory(state, TUndoWork::FullMapsOfObjects);
}
BENCHMARK(BM_UndoMemoryFullMapsOfObjects)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_UndoMemoryLongestStrokes(benchmark::State& state) {
    UndoMemory(state, TUndoWork::LongestStrokes);
}
BENCHMARK(BM_UndoMemoryLongestStrokes)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_UndoMemoryOneCellStrokes(benchmark::State& state) {
    UndoMemory(state, TUndoWork::OneCellStrokes);
}
BENCHMARK(BM_UndoMemoryOneCellStrokes)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace mapedit::bench
