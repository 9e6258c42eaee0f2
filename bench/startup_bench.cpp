#include "app/form.h"

#include "bench_support.h"
#include "draw/embedded_assets.h"
#include "draw/picture_loader.h"
#include "platform/fake_platform.h"

#include <benchmark/benchmark.h>

// The core's share of start-up, without a display: decoding the embedded pictures, building the
// form and its scene, and the first tick. bench/startup.sh measures the whole start under X.

namespace mapedit::bench {
namespace {

void BM_DecodeEmbeddedPictures(benchmark::State& state) {
    for (auto _ : state) {
        TPictureSet pictures = LoadPictureSet(EmbeddedAssets());
        benchmark::DoNotOptimize(pictures.DXImage.Count());
    }
}
BENCHMARK(BM_DecodeEmbeddedPictures)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

// The form as main makes it, up to and including its first frame.
void BM_CreateFormAndFirstTick(benchmark::State& state) {
    const TPictureSet& pictures = EmbeddedPictures();
    for (auto _ : state) {
        TFakePlatform platform;
        TForm1 form(platform, pictures);
        form.FormActivate();
        form.DXTimerTimer(1);
        benchmark::DoNotOptimize(form.BackBuffer().Data());
    }
}
BENCHMARK(BM_CreateFormAndFirstTick)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

} // namespace
} // namespace mapedit::bench
