#include "app/form.h"
#include "platform/frame_converter.h"
#include "platform/surface_presenter.h"

#include "bench_support.h"
#include "editor_harness.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// One tick of the editor (release, advance, render, overlay) on a full 128 x 80 map, and the
// editor's own part of presenting it without a GPU: the frame converted into the window's pixels,
// whole or by its changes from the frame before.
//
// The scrolling benchmark times only ticks that scroll the view one cell on both axes. The view
// bounces between the map's edges: when an axis reaches its last offset it turns back, and the
// cursor first crosses the view to the opposite edge in untimed ticks, as a user holding the
// other key would make it do.

namespace mapedit::bench {
namespace {

using mapedit::testing::TEditorHarness;

constexpr double LastCursorX = (ViewColumns - 1) * CellSize;
constexpr double LastCursorY = (ViewRows - 1) * CellSize;

class TDiagonalScroll {
public:
    explicit TDiagonalScroll(TEditorHarness& editor) : m_editor(editor) {}

    // Turns back at the map's edges and runs untimed ticks until the next tick scrolls the view on
    // both axes; returns the keys to hold for it.
    TInputStates Prepare() {
        TMapState& map = m_editor.Map();
        TPositionCur& cursor = m_editor.Cursor();
        for (;;) {
            if ((m_right && map.ScrollMapX >= map.MapWidth - ViewColumns) ||
                (!m_right && map.ScrollMapX <= 0)) {
                m_right = !m_right;
            }
            if ((m_down && map.ScrollMapY >= map.MapHeight - ViewRows) ||
                (!m_down && map.ScrollMapY <= 0)) {
                m_down = !m_down;
            }
            const bool readyX = cursor.X == (m_right ? LastCursorX : 0.0);
            const bool readyY = cursor.Y == (m_down ? LastCursorY : 0.0);
            if (readyX && readyY) {
                return Keys(true, true);
            }
            m_editor.Hold(Keys(!readyX, !readyY));
        }
    }

private:
    TInputStates Keys(bool horizontal, bool vertical) const {
        TInputStates keys = 0;
        if (horizontal) {
            keys |= StateBit(m_right ? isRight : isLeft);
        }
        if (vertical) {
            keys |= StateBit(m_down ? isDown : isUp);
        }
        return keys;
    }

    TEditorHarness& m_editor;
    bool m_right = true;
    bool m_down = true;
};

void BM_TickScrollingFullMap(benchmark::State& state) {
    TEditorHarness editor;
    FillFullMap(editor.F());
    TDiagonalScroll scroll(editor);
    std::int64_t scrolled = 0;
    for (auto _ : state) {
        const TInputStates keys = scroll.Prepare();
        const int scrollX = editor.Map().ScrollMapX;
        const int scrollY = editor.Map().ScrollMapY;
        editor.Platform.Held = keys;
        editor.Platform.Now += 50;
        const TClock::time_point start = TClock::now();
        editor.F().DXTimerTimer(1);
        const TClock::time_point end = TClock::now();
        editor.Platform.Held = 0;
        state.SetIterationTime(Seconds(start, end));
        if (editor.Map().ScrollMapX != scrollX && editor.Map().ScrollMapY != scrollY) {
            ++scrolled;
        }
    }
    if (scrolled != state.iterations()) {
        state.SkipWithError("a timed tick did not scroll the view on both axes");
    }
    state.counters["sprites"] = static_cast<double>(editor.F().DXSpriteEngine.Count());
}
BENCHMARK(BM_TickScrollingFullMap)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

// The same map with no key held: the tick without the scrolling's moves, to tell them apart.
void BM_TickIdleFullMap(benchmark::State& state) {
    TEditorHarness editor;
    FillFullMap(editor.F());
    for (auto _ : state) {
        editor.Platform.Now += 50;
        editor.F().DXTimerTimer(1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TickIdleFullMap)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

// The editor as it starts, an empty 32 x 20 map: the floor under every tick.
void BM_TickIdleEmptyMap(benchmark::State& state) {
    TEditorHarness editor;
    for (auto _ : state) {
        editor.Platform.Now += 50;
        editor.F().DXTimerTimer(1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TickIdleEmptyMap)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

// The pixels SDL makes of RGB565 for a window of 32-bit XRGB (a 24-bit X display) at 1:1, which
// the converter computes eight at a time; with one entry changed it looks every pixel up in the
// table instead, as it does for other formats and scales.
TFrameConverter XrgbConverter(bool lookedUp) {
    std::vector<std::uint32_t> table(TFrameConverter::TableSize);
    for (std::uint32_t value = 0; value < table.size(); ++value) {
        const std::uint32_t r = value >> 11;
        const std::uint32_t g = (value >> 5) & 63;
        const std::uint32_t b = value & 31;
        table[value] = 0xFF000000U | (r * 255 / 31) << 16 |
                       (4 * (g & 7) + (g >> 3) * 2072 / 64) << 8 | (b * 255 / 31);
    }
    if (lookedUp) {
        table[0] ^= 1;
    }
    TFrameConverter converter;
    converter.SetTable(std::move(table), 4);
    return converter;
}

// The converter whose path the benchmark's second argument asks for (1: by table lookup); none,
// and the benchmark skipped, when it would take the other path.
std::optional<TFrameConverter> ConverterAsAsked(benchmark::State& state) {
    TFrameConverter converter = XrgbConverter(state.range(1) != 0);
    if (converter.ComputesPixels() == (state.range(1) != 0)) {
        state.SkipWithError("the converter does not take the path asked for");
        return std::nullopt;
    }
    return converter;
}

// Presenting's conversion of a full map's frame into the window's pixels, the X server's copy of
// them to the screen not included. Arguments: the scale (1 or 2), and 1 to look every pixel up
// in the table rather than compute it.
void BM_PresentConvertFrame(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    TEditorHarness editor;
    FillFullMap(editor.F());
    editor.Platform.Now += 50;
    editor.F().DXTimerTimer(1);
    const std::optional<TFrameConverter> asked = ConverterAsAsked(state);
    if (!asked) {
        return;
    }
    const TFrameConverter& converter = *asked;
    const TViewport viewport{0, 0, ScreenWidth * scale, ScreenHeight * scale};
    std::vector<std::uint32_t> window(static_cast<std::size_t>(viewport.Width) * viewport.Height);
    for (auto _ : state) {
        converter.Convert(editor.F().Screen().Data(), ScreenWidth, ScreenHeight, viewport,
                          window.data(), viewport.Width * 4);
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PresentConvertFrame)
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

// The same conversion of the second of two consecutive idle frames of a full map into a window
// that shows the first: only the groups of pixels the backdrop's drift changed are written, as the
// presenter does between two ticks. The two frames take turns, so each iteration converts the same
// differences. Arguments as above.
void BM_PresentConvertChanged(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    TEditorHarness editor;
    FillFullMap(editor.F());
    const std::size_t size = static_cast<std::size_t>(ScreenWidth) * ScreenHeight;
    std::vector<std::uint16_t> frames[2];
    for (std::vector<std::uint16_t>& frame : frames) {
        editor.Platform.Now += 50;
        editor.F().DXTimerTimer(1);
        frame.assign(editor.F().Screen().Data(), editor.F().Screen().Data() + size);
    }
    const std::optional<TFrameConverter> asked = ConverterAsAsked(state);
    if (!asked) {
        return;
    }
    const TFrameConverter& converter = *asked;
    const TViewport viewport{0, 0, ScreenWidth * scale, ScreenHeight * scale};
    std::vector<std::uint32_t> window(static_cast<std::size_t>(viewport.Width) * viewport.Height);
    converter.Convert(frames[0].data(), ScreenWidth, ScreenHeight, viewport, window.data(),
                      viewport.Width * 4);
    std::vector<std::uint16_t> shown = frames[0];
    std::vector<TRowBand> changed;
    std::size_t next = 1;
    std::int64_t rows = 0;
    for (auto _ : state) {
        converter.ConvertChanged(frames[next].data(), shown.data(), ScreenWidth, ScreenHeight,
                                 viewport, window.data(), viewport.Width * 4, changed);
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
        next ^= 1;
        rows = 0;
        for (const TRowBand& band : changed) {
            rows += band.Last - band.First + 1;
        }
    }
    state.counters["changedRows"] = static_cast<double>(rows);
    state.counters["bands"] = static_cast<double>(changed.size());
    // What the window presenter then sends to the X server.
    MergeRowBands(changed, TSurfacePresenter::MinBandGap, TSurfacePresenter::MaxBands);
    rows = 0;
    for (const TRowBand& band : changed) {
        rows += band.Last - band.First + 1;
    }
    state.counters["sentRows"] = static_cast<double>(rows);
    state.counters["sentBands"] = static_cast<double>(changed.size());
}
BENCHMARK(BM_PresentConvertChanged)
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

// A whole idle tick on a full map with the editor's part of presenting it at 1:1, as the
// presenter does once the window shows a frame. Arguments: whether the rows the tick says the
// backdrop redrew are put in without comparing them first (1) or every row is compared with
// the frame shown (0); whether the caches are emptied before each tick (1), as 50 ms of other
// work between two ticks leaves them, or not (0); whether the map view's objects, grid and
// markers are kept between ticks (1) or drawn every tick (0).
void BM_TickAndPresentIdleFullMap(benchmark::State& state) {
    const bool hinted = state.range(0) != 0;
    const bool cold = state.range(1) != 0;
    TEditorHarness editor;
    editor.F().KeptView->Enabled = state.range(2) != 0;
    FillFullMap(editor.F());
    const TFrameConverter converter = XrgbConverter(false);
    const TViewport viewport{0, 0, ScreenWidth, ScreenHeight};
    std::vector<std::uint32_t> window(static_cast<std::size_t>(ScreenWidth) * ScreenHeight);
    editor.Platform.Now += 50;
    editor.F().DXTimerTimer(1);
    const std::uint16_t* screen = editor.F().Screen().Data();
    std::vector<std::uint16_t> shown(screen, screen + window.size());
    std::vector<std::uint8_t> known(ScreenHeight, 1);
    converter.Convert(screen, ScreenWidth, ScreenHeight, viewport, window.data(), ScreenWidth * 4);
    std::vector<TRowBand> changed;
    std::uint64_t lastSameKey = editor.Platform.LastHints.SameKey;
    std::vector<std::uint8_t> other(cold ? 64U << 20 : 0);
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            for (std::size_t i = 0; i < other.size(); i += 64) {
                other[i] = static_cast<std::uint8_t>(other[i] + 1);
            }
            benchmark::ClobberMemory();
            state.ResumeTiming();
        }
        editor.Platform.Now += 50;
        editor.F().DXTimerTimer(1);
        // Unhinted, the presenter is handed the frame whole.
        const std::uint16_t* frame =
            hinted ? editor.Platform.LastPixels : editor.F().Screen().Data();
        TFrameHints hints = hinted ? editor.Platform.LastHints : TFrameHints{};
        // As the presenter does: rows with a key are left alone only after a frame with the same.
        const std::uint64_t sameKey = std::exchange(hints.SameKey, 0);
        hints.SameKey = sameKey == lastSameKey ? sameKey : 0;
        lastSameKey = sameKey;
        converter.ConvertChanged(frame, shown.data(), known.data(), hints, ScreenWidth,
                                 ScreenHeight, viewport, window.data(), ScreenWidth * 4, changed);
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TickAndPresentIdleFullMap)
    ->ArgNames({"hinted", "cold", "kept"})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({0, 1, 0})
    ->Args({1, 1, 0})
    ->Args({1, 0, 1})
    ->Args({1, 1, 1})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

} // namespace
} // namespace mapedit::bench
