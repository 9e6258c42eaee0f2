#include "app/map_view_layer.h"

#include "bench_support.h"
#include "editor_harness.h"

#include <benchmark/benchmark.h>

// The overview of a full 128 x 80 map beside a tick of the normal view on the same map, in one
// run: drawing the overview may cost no more than that tick. The ticks are run as the tick
// benchmarks run them, the map-view layer in the scene as the form holds it.

namespace mapedit::bench {
namespace {

using mapedit::testing::TEditorHarness;

// Drawing the overview alone, its reduced pictures made.
void BM_OverviewDrawFullMap(benchmark::State& state) {
    TEditorHarness editor;
    FillFullMap(editor.F());
    TOverviewPainter painter(editor.F().DXImage,
                             BackdropColour(editor.F().DXImageCursor.Find("Фон")));
    TBackBuffer buffer;
    const TMapView view = editor.F().CurrentMapView();
    painter.Draw(buffer, view);
    for (auto _ : state) {
        painter.Draw(buffer, view);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OverviewDrawFullMap)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

// A whole tick with the overview shown (Tab): the map objects of the normal view are still drawn
// under it.
void BM_OverviewTickFullMap(benchmark::State& state) {
    TEditorHarness editor;
    FillFullMap(editor.F());
    editor.Key(TKey::Tab);
    for (auto _ : state) {
        editor.Platform.Now += 50;
        editor.F().DXTimerTimer(1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OverviewTickFullMap)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

// The first overview at a cell size, reduced pictures included: the pause after Tab.
void BM_OverviewFirstDrawFullMap(benchmark::State& state) {
    TEditorHarness editor;
    FillFullMap(editor.F());
    TBackBuffer buffer;
    const TMapView view = editor.F().CurrentMapView();
    const std::uint16_t backdrop = BackdropColour(editor.F().DXImageCursor.Find("Фон"));
    for (auto _ : state) {
        TOverviewPainter painter(editor.F().DXImage, backdrop);
        painter.Draw(buffer, view);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OverviewFirstDrawFullMap)->Unit(benchmark::kMicrosecond);

// The worst case for markers: every cell of a full map holds a code without a picture, in the
// overview and in the normal view.
TMapGrid<std::uint16_t> AllMarkers() {
    TMapGrid<std::uint16_t> codes;
    for (int r = 1; r <= MaxMapHeight; ++r) {
        for (int c = 1; c <= MaxMapWidth; ++c) {
            codes(c, r) = static_cast<std::uint16_t>(47 + (r * MaxMapWidth + c) % 1000);
        }
    }
    return codes;
}

void BM_OverviewDrawAllMarkers(benchmark::State& state) {
    const TMapGrid<std::uint16_t> codes = AllMarkers();
    TOverviewPainter painter(EmbeddedPictures().DXImage,
                             BackdropColour(EmbeddedPictures().DXImageCursor.Find("Фон")));
    TBackBuffer buffer;
    const TMapView view{codes, MaxMapWidth, MaxMapHeight, 0, 0, 1, 1};
    for (auto _ : state) {
        painter.Draw(buffer, view);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OverviewDrawAllMarkers)->Unit(benchmark::kMicrosecond);

void BM_NormalViewAllMarkers(benchmark::State& state) {
    const TMapGrid<std::uint16_t> codes = AllMarkers();
    TBackBuffer buffer;
    const TMapView view{codes, MaxMapWidth, MaxMapHeight, 0, 0, 1, 1};
    for (auto _ : state) {
        DrawMapViewMarkers(buffer, view);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_NormalViewAllMarkers)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace mapedit::bench
