/*
 * Times rendering, exporting and importing one full map, with the input built before each timed
 * loop so that only the conversion is measured. Export and import run once per Tiled format, the
 * render with and without the grid, each chosen by the benchmark's argument. An untimed first call
 * in the render and export benchmarks keeps one-off picture decoding out of the figures.
 */
#include "exchange/map_render.h"
#include "exchange/tiled_reader.h"
#include "exchange/tiled_writer.h"
#include "exchange/tileset_image.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

// What maptool does with a full 128 x 80 map, in memory: render it to PNG, export it to Tiled's
// two formats (with the tileset picture), import it back. The pictures are decoded once before
// timing; bench/maptool.sh times the whole program, decoding and files included.
//
// Sections: render - export - import

namespace mapedit::bench {
namespace {

// Inside this unnamed namespace the name hides the FullMap of bench_support.h, which returns a
// TMapSnapshot instead.
TMapData FullMap() {
    TMapData map{MaxMapWidth, MaxMapHeight, {}};
    for (int r = 1; r <= MaxMapHeight; ++r) {
        for (int c = 1; c <= MaxMapWidth; ++c) {
            // Codes has no coordinates of its own, so the push order is the layout: row by row,
            // with column 1 of row 2 landing at index 128.
            map.Codes.push_back(FullMapCode(c, r));
        }
    }
    return map;
}

// ---------------------------------------------------------------------------------------------
// Render

void BM_RenderFullMapPng(benchmark::State& state) {
    const TMapData map = FullMap();
    const bool grid = state.range(0) != 0;
    (void)RenderMapPng(TMapData{1, 1, {1}}, grid, 1); // the pictures, decoded once
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::optional<std::string> png = RenderMapPng(map, grid, 1);
        // A render that yields no picture counts as 0 bytes, so png_kb shows 0 instead of the run
        // stopping.
        bytes = png ? png->size() : 0;
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["png_kb"] = static_cast<double>(bytes) / 1024;
}
BENCHMARK(BM_RenderFullMapPng)
    ->ArgName("grid")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

// ---------------------------------------------------------------------------------------------
// Export

void BM_ExportFullMap(benchmark::State& state) {
    const TMapData map = FullMap();
    // The argument is the enum's own value cast to int at registration, so casting back restores
    // the format.
    const auto format = static_cast<TTiledFormat>(state.range(0));
    (void)EncodeTilesetPng();
    for (auto _ : state) {
        const TResult<std::string> text = EncodeTiledMap(map, format, "full.tiles.png");
        // The tileset picture is encoded in every pass, so the reported time is map text and
        // picture together, for either format.
        const std::optional<std::string> tiles = EncodeTilesetPng();
        benchmark::DoNotOptimize(text->data());
        benchmark::DoNotOptimize(tiles->data());
    }
}
BENCHMARK(BM_ExportFullMap)
    ->ArgName("json")
    ->Arg(static_cast<int>(TTiledFormat::Tmx))
    ->Arg(static_cast<int>(TTiledFormat::Json))
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

// ---------------------------------------------------------------------------------------------
// Import

void BM_ImportFullMap(benchmark::State& state) {
    const auto format = static_cast<TTiledFormat>(state.range(0));
    // Encoded once, outside the loop, so the export's cost stays out of the import's time.
    const std::string text = EncodeTiledMap(FullMap(), format, "full.tiles.png").Value();
    for (auto _ : state) {
        const TResult<TMapData> imported = DecodeTiledMap(text, format, ".");
        if (!imported.Ok()) {
            state.SkipWithError(imported.Error().c_str());
            // SkipWithError does not leave the loop by itself, and the result has no codes to read
            // after a failure.
            break;
        }
        benchmark::DoNotOptimize(imported->Codes.data());
    }
}
BENCHMARK(BM_ImportFullMap)
    ->ArgName("json")
    ->Arg(static_cast<int>(TTiledFormat::Tmx))
    ->Arg(static_cast<int>(TTiledFormat::Json))
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

} // namespace
} // namespace mapedit::bench
