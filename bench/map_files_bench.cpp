#include "map/map_files.h"

#include "bench_support.h"
#include "editor_harness.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

// Loading and saving a full 128 x 80 map: the load through the menu command on a pair in a
// temporary folder, the save without the flush to disk (in memory where the system allows).
//
// Sections: loading - saving

namespace mapedit::bench {
namespace {

using mapedit::testing::TEditorHarness;

constexpr std::size_t FullMapSprites = static_cast<std::size_t>(MaxMapWidth) * MaxMapHeight;

// Writes the full pair into the editor's folder; false (with the benchmark skipped) on failure.
bool PrepareFullPair(benchmark::State& state, TEditorHarness& editor) {
    const TResult<void> written =
        SaveMapPair(editor.Folder, {MaxMapWidth, MaxMapHeight, FullMapCodes()});
    if (!written.Ok()) {
        state.SkipWithError(("cannot write the map pair: " + written.Error()).c_str());
    }
    return written.Ok();
}

bool Loaded(const TEditorHarness& editor, std::size_t spritesBefore) {
    return !editor.Form->ErrorBox().Visible() && editor.Form->Map.MapWidth == MaxMapWidth &&
           editor.Form->Map.MapHeight == MaxMapHeight &&
           editor.Form->DXSpriteEngine.Count() == spritesBefore + FullMapSprites;
}

// ---------------------------------------------------------------------------------------------
// Loading

// "Загрузить карту" with the editor's own empty map open: reading, checking, 10,240 picture
// lookups and sprites. The map is emptied again between loads, untimed.
void BM_LoadFullMap(benchmark::State& state) {
    TEditorHarness editor;
    if (!PrepareFullPair(state, editor)) {
        return;
    }
    const std::size_t scene = editor.F().DXSpriteEngine.Count();
    for (auto _ : state) {
        const TClock::time_point start = TClock::now();
        editor.F().SpeedButton4Click();
        const TClock::time_point end = TClock::now();
        state.SetIterationTime(Seconds(start, end));
        if (!Loaded(editor, scene)) {
            state.SkipWithError("the map did not load");
            break;
        }
        editor.F().SpeedButton3Click();
    }
}
BENCHMARK(BM_LoadFullMap)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

// The same load with a full map already open, whose 10,240 sprites go first.
void BM_LoadFullMapOverFullMap(benchmark::State& state) {
    TEditorHarness editor;
    if (!PrepareFullPair(state, editor)) {
        return;
    }
    const std::size_t scene = editor.F().DXSpriteEngine.Count();
    editor.F().SpeedButton4Click();
    for (auto _ : state) {
        editor.F().SpeedButton4Click();
        benchmark::ClobberMemory();
    }
    if (!Loaded(editor, scene)) {
        state.SkipWithError("the map did not load");
    }
}
BENCHMARK(BM_LoadFullMapOverFullMap)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

// Reading and checking the pair alone, without touching the editor.
void BM_ReadMapFiles(benchmark::State& state) {
    TEditorHarness editor;
    if (!PrepareFullPair(state, editor)) {
        return;
    }
    for (auto _ : state) {
        TResult<TMapData> result = LoadMapPair(editor.Folder);
        if (!result.Ok()) {
            state.SkipWithError(("cannot read the map pair: " + result.Error()).c_str());
            break;
        }
        benchmark::DoNotOptimize(result->Codes.data());
    }
}
BENCHMARK(BM_ReadMapFiles)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

// ---------------------------------------------------------------------------------------------
// Saving

TFileIo WithoutFlush() {
    TFileIo io = TFileIo::System();
    io.Fsync = [](int) { return 0; };
    return io;
}

// A folder of its own for the saves, removed with what is in it.
class TSaveFolder {
public:
    explicit TSaveFolder(const std::filesystem::path& parent) {
        static int counter = 0;
        Path = parent /
               ("mapedit-bench-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(Path);
        std::filesystem::create_directories(Path);
    }
    TSaveFolder(const TSaveFolder&) = delete;
    TSaveFolder& operator=(const TSaveFolder&) = delete;
    ~TSaveFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    std::filesystem::path Path;
};

// A folder in memory where the system has one: there nothing ever goes to a disk. On ext4, renaming
// a new file over an old one starts writing the new file's data out (the file system's guard
// for programs that replace files without fsync), so on a disk the save pays part of the flush
// even when fsync does nothing.
std::filesystem::path MemoryFolder(bool& inMemory) {
    std::error_code error;
    inMemory = std::filesystem::is_directory("/dev/shm", error);
    return inMemory ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
}

// "Сохранить карту" of a full map over an existing pair, everything but the flush: the checks,
// the two temporary files, the encoding and the renames, in a new folder under `parent`.
void SaveFullMapOverPair(benchmark::State& state, const std::filesystem::path& parent) {
    TEditorHarness editor;
    FillFullMap(editor.F());
    const TSaveFolder folder(parent);
    const TFileIo io = WithoutFlush();
    const TMapGrid<std::uint16_t>& codes = editor.Map().ScrMap();
    // The first save makes the pair, so that every timed one replaces it.
    if (!SaveMapPair(folder.Path, {MaxMapWidth, MaxMapHeight, codes}, io).Ok()) {
        state.SkipWithError("cannot write the map pair");
        return;
    }
    for (auto _ : state) {
        const TResult<void> result =
            SaveMapPair(folder.Path, {MaxMapWidth, MaxMapHeight, codes}, io);
        if (!result.Ok()) {
            state.SkipWithError(("cannot write the map pair: " + result.Error()).c_str());
            break;
        }
    }
}

void BM_SaveFullMap(benchmark::State& state) {
    bool inMemory = false;
    const std::filesystem::path parent = MemoryFolder(inMemory);
    SaveFullMapOverPair(state, parent);
    state.counters["in_memory"] = inMemory ? 1 : 0;
}
BENCHMARK(BM_SaveFullMap)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

// The same save in the temporary folder (TMPDIR), on whatever file system holds it.
void BM_SaveFullMapInTempFolder(benchmark::State& state) {
    SaveFullMapOverPair(state, std::filesystem::temp_directory_path());
}
BENCHMARK(BM_SaveFullMapInTempFolder)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

// The save as the editor makes it, flush included, in the temporary folder; no budget, it
// depends on the disk.
void BM_SaveFullMapFlushed(benchmark::State& state) {
    TEditorHarness editor;
    FillFullMap(editor.F());
    for (auto _ : state) {
        const TResult<void> result =
            SaveMapPair(editor.Folder, {MaxMapWidth, MaxMapHeight, editor.Map().ScrMap()});
        if (!result.Ok()) {
            state.SkipWithError(("cannot write the map pair: " + result.Error()).c_str());
            break;
        }
    }
}
BENCHMARK(BM_SaveFullMapFlushed)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The encoding of the codes alone.
void BM_EncodeMapNlr(benchmark::State& state) {
    const TMapGrid<std::uint16_t> codes = FullMapCodes();
    for (auto _ : state) {
        std::string bytes = EncodeMapNlr({MaxMapWidth, MaxMapHeight, codes});
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_EncodeMapNlr)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

} // namespace
} // namespace mapedit::bench
