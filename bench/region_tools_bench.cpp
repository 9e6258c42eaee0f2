#include "bench_support.h"
#include "editing/region_tools.h"

#include <benchmark/benchmark.h>

// The region tools' own work on the largest map: the list of changes a fill, a paste or a
// rectangle over all 10,240 cells makes, before the map's owner applies it.

namespace mapedit::bench {
namespace {

void BM_FloodFillEmptyFullMap(benchmark::State& state) {
    const TMapGrid<std::uint16_t> empty;
    const TMapCodes map{MaxMapWidth, MaxMapHeight, empty};
    for (auto _ : state) {
        TRegionChanges changes = FloodFill(map, {64, 40}, 1);
        benchmark::DoNotOptimize(changes.data());
    }
}
BENCHMARK(BM_FloodFillEmptyFullMap)->Unit(benchmark::kMicrosecond);

// A copy of the full map pasted over an empty one: every cell changes.
void BM_PasteFullMapRegion(benchmark::State& state) {
    const TMapGrid<std::uint16_t> full = FullMapCodes();
    const TMapRegion region =
        CopyRegion({MaxMapWidth, MaxMapHeight, full}, {1, 1}, {MaxMapWidth, MaxMapHeight});
    const TMapGrid<std::uint16_t> empty;
    const TMapCodes map{MaxMapWidth, MaxMapHeight, empty};
    for (auto _ : state) {
        TRegionChanges changes = PasteRegion(map, region, {1, 1});
        benchmark::DoNotOptimize(changes.data());
    }
}
BENCHMARK(BM_PasteFullMapRegion)->Unit(benchmark::kMicrosecond);

void BM_FillRectWholeEmptyMap(benchmark::State& state) {
    const TMapGrid<std::uint16_t> empty;
    const TMapCodes map{MaxMapWidth, MaxMapHeight, empty};
    for (auto _ : state) {
        TRegionChanges changes = FillRect(map, {MaxMapWidth, MaxMapHeight}, {1, 1}, 1);
        benchmark::DoNotOptimize(changes.data());
    }
}
BENCHMARK(BM_FillRectWholeEmptyMap)->Unit(benchmark::kMicrosecond);

void BM_EraseRectWholeFullMap(benchmark::State& state) {
    const TMapGrid<std::uint16_t> full = FullMapCodes();
    const TMapCodes map{MaxMapWidth, MaxMapHeight, full};
    for (auto _ : state) {
        TRegionChanges changes = EraseRect(map, {1, 1}, {MaxMapWidth, MaxMapHeight});
        benchmark::DoNotOptimize(changes.data());
    }
}
BENCHMARK(BM_EraseRectWholeFullMap)->Unit(benchmark::kMicrosecond);

// A copy of the whole full map, what Ctrl+C keeps.
void BM_CopyFullMapRegion(benchmark::State& state) {
    const TMapGrid<std::uint16_t> full = FullMapCodes();
    const TMapCodes map{MaxMapWidth, MaxMapHeight, full};
    for (auto _ : state) {
        TMapRegion region = CopyRegion(map, {1, 1}, {MaxMapWidth, MaxMapHeight});
        benchmark::DoNotOptimize(region.Codes.data());
    }
}
BENCHMARK(BM_CopyFullMapRegion)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace mapedit::bench
