#include "draw/back_buffer.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <cstdint>

// The yardstick every budget is read against: copying one whole 1024 x 768 RGB565 back buffer
// (1.5 MiB), which is what presenting a frame costs at the least.

namespace mapedit::bench {
namespace {

void BM_CopyBackBuffer(benchmark::State& state) {
    TBackBuffer source;
    source.Fill(ToRgb565(clNavy));
    TBackBuffer target;
    for (auto _ : state) {
        target = source;
        benchmark::DoNotOptimize(target.Data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * ScreenWidth * ScreenHeight *
                            static_cast<std::int64_t>(sizeof(std::uint16_t)));
}
BENCHMARK(BM_CopyBackBuffer)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

} // namespace
} // namespace mapedit::bench
