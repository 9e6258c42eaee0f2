#include "app/form.h"

#include "bench_support.h"
#include "editor_harness.h"

#include <benchmark/benchmark.h>

#include <chrono>

// The region tools through the editor's own path on the largest map: the key or the drag, the
// document's one undo step with every cell's sprite, and the undo of it. Each iteration times
// only its own half; the other half and a tick that releases the killed sprites run untimed.

namespace mapedit::bench {
namespace {

using mapedit::testing::TEditorHarness;
using TClock = std::chrono::steady_clock;

// A fresh 128 x 80 map with a brick chosen, the cursor on (1, 1).
std::unique_ptr<TEditorHarness> LargestMap() {
    auto editor = std::make_unique<TEditorHarness>();
    editor->F().SpeedButton8Click();
    editor->Cursor().Paste = "1";
    return editor;
}

template <typename F> double Seconds(F&& action) {
    const TClock::time_point start = TClock::now();
    action();
    return std::chrono::duration<double>(TClock::now() - start).count();
}

// `change` makes the change and `undo` takes it back; with `timeUndo` the undo is timed, else
// the change.
template <typename C>
void ChangeAndUndo(benchmark::State& state, TEditorHarness& editor, C&& change, bool timeUndo) {
    for (auto _ : state) {
        const double made = Seconds(change);
        const double undone = Seconds([&] { editor.F().Undo(); });
        state.SetIterationTime(timeUndo ? undone : made);
        editor.Tick();
    }
}

void BM_EditorFillEmptyMap(benchmark::State& state) {
    const auto editor = LargestMap();
    ChangeAndUndo(
        state, *editor, [&] { editor->Key(TKey::Fill); }, state.range(0) != 0);
}
BENCHMARK(BM_EditorFillEmptyMap)
    ->ArgName("undo")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);

void BM_EditorRectangleWholeMap(benchmark::State& state) {
    const auto editor = LargestMap();
    ChangeAndUndo(
        state, *editor,
        [&] {
            editor->F().Regions.FillRectangle({1, 1}, {MaxMapWidth, MaxMapHeight}, 1);
        },
        state.range(0) != 0);
}
BENCHMARK(BM_EditorRectangleWholeMap)
    ->ArgName("undo")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);

// A full 128 x 80 region copied, then pasted over the empty map: every cell changes.
void BM_EditorPasteWholeMap(benchmark::State& state) {
    const auto editor = LargestMap();
    editor->F().Regions.FillRectangle({1, 1}, {MaxMapWidth, MaxMapHeight}, 1);
    editor->F().Regions.Select({1, 1}, {MaxMapWidth, MaxMapHeight});
    editor->Key(TKey::Copy);
    editor->F().SpeedButton8Click();
    ChangeAndUndo(
        state, *editor, [&] { editor->Key(TKey::Paste); }, state.range(0) != 0);
}
BENCHMARK(BM_EditorPasteWholeMap)
    ->ArgName("undo")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);

// One pointer sample of a drag across the view: a second of 60 samples from the top-left cell to
// the bottom-right, each joining its cells to the last; the time is per sample.
void BM_EditorDragSample(benchmark::State& state) {
    const auto editor = LargestMap();
    constexpr int Samples = 60;
    for (auto _ : state) {
        const double seconds = Seconds([&] {
            editor->PressMouse(CellSize / 2, CellSize / 2);
            for (int i = 1; i <= Samples; ++i) {
                editor->MoveMouse(CellSize / 2 + (MapViewWidth - CellSize) * i / Samples,
                                  CellSize / 2 + (MapViewHeight - CellSize) * i / Samples);
            }
            editor->ReleaseMouse(MapViewWidth - CellSize / 2, MapViewHeight - CellSize / 2);
        });
        state.SetIterationTime(seconds / (Samples + 2));
        editor->Tick();
        editor->F().Undo();
        editor->Tick();
    }
}
BENCHMARK(BM_EditorDragSample)->UseManualTime()->Iterations(50)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace mapedit::bench
