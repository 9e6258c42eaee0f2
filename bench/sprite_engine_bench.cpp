#include "sprites/sprite.h"

#include "bench_support.h"
#include "draw/picture_loader.h"
#include "sprites/editor_sprites.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

// The sprite engine at the size of a full map: 10,240 object sprites, of which the view shows one
// screenful, over the editor's three background layers.
//
// Sections: creating - advancing and drawing

namespace mapedit::bench {
namespace {

constexpr int FullMapSprites = MaxMapWidth * MaxMapHeight; // 10,240

// ---------------------------------------------------------------------------------------------
// Creating

// Creates 10,240 sprites and gives each Z 1, as placing a full map does; only that is timed, not
// setting up or tearing down the engine.
void BM_CreateSpritesWithZ1(benchmark::State& state) {
    const TPicture& picture = EmbeddedPictures().DXImage.Find("Кирпич");
    for (auto _ : state) {
        auto engine = std::make_unique<TSpriteEngine>();
        const TClock::time_point start = TClock::now();
        for (int i = 0; i < FullMapSprites; ++i) {
            TEditorObject* object = engine->Create<TEditorObject>();
            object->Image = &picture;
            object->Width = CellSize;
            object->Height = CellSize;
            object->X = (i % MaxMapWidth) * CellSize;
            object->Y = (i / MaxMapWidth) * CellSize;
            object->SetZ(1);
        }
        const TClock::time_point end = TClock::now();
        benchmark::DoNotOptimize(engine->Count());
        state.SetIterationTime(Seconds(start, end));
        engine.reset();
    }
    state.counters["sprites"] = FullMapSprites;
}
BENCHMARK(BM_CreateSpritesWithZ1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

// Tears the same engine down: what a new or loaded map pays first when a full one is open.
void BM_DestroySprites(benchmark::State& state) {
    const TPicture& picture = EmbeddedPictures().DXImage.Find("Кирпич");
    for (auto _ : state) {
        TSpriteEngine engine;
        std::vector<TSprite*> sprites;
        sprites.reserve(FullMapSprites);
        for (int i = 0; i < FullMapSprites; ++i) {
            TEditorObject* object = engine.Create<TEditorObject>();
            object->Image = &picture;
            object->SetZ(1);
            sprites.push_back(object);
        }
        const TClock::time_point start = TClock::now();
        for (TSprite* sprite : sprites) {
            engine.Destroy(sprite);
        }
        const TClock::time_point end = TClock::now();
        state.SetIterationTime(Seconds(start, end));
    }
}
BENCHMARK(BM_DestroySprites)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

// ---------------------------------------------------------------------------------------------
// Advancing and drawing

// The editor's scene without the form: the drifting backdrop, the ruler grid, the panel picture,
// and a full map of 32 x 32 objects with the view at its top-left corner.
class TFullScene {
public:
    explicit TFullScene(bool withObjects = true) {
        const TPictureSet& pictures = EmbeddedPictures();
        m_ruler = m_engine.Create<TBack>();
        m_ruler->SetMapSize(1, 1);
        m_ruler->Tile = true;
        m_ruler->Image = &pictures.DXImageCursor.Find("Фон_линейка");

        m_backdrop = m_engine.Create<TBack>();
        m_backdrop->SetMapSize(1, 1);
        m_backdrop->Tile = true;
        m_backdrop->Y = 16;
        m_backdrop->SetZ(-1);
        m_backdrop->Image = &pictures.DXImageCursor.Find("Фон");

        m_panel = m_engine.Create<TBack>();
        m_panel->SetMapSize(1, 1);
        m_panel->Y = 640;
        m_panel->SetZ(2);
        m_panel->Image = &pictures.DXImageCursor.Find("PanelEdit");

        for (int r = 1; withObjects && r <= MaxMapHeight; ++r) {
            for (int c = 1; c <= MaxMapWidth; ++c) {
                TEditorObject* object = m_engine.Create<TEditorObject>();
                object->Image =
                    &pictures.DXImage.Find(FindObjectKind(FullMapCode(c, r))->MapPicture);
                object->Width = CellSize;
                object->Height = CellSize;
                object->CellX = c;
                object->CellY = r;
                object->X = (c - 1) * CellSize;
                object->Y = (r - 1) * CellSize;
                object->SetZ(1);
            }
        }
    }
    TFullScene(const TFullScene&) = delete;
    TFullScene& operator=(const TFullScene&) = delete;

    TSpriteEngine& Engine() { return m_engine; }
    TBackBuffer& Buffer() { return m_buffer; }
    // What a tick advances: the backdrop drifts (a step for each of the three layers), and the
    // engine advances every sprite.
    void Advance() {
        m_backdrop->Drift(3);
        m_engine.AdvanceAll(1);
    }
    TBack* Layer(int index) { return index == 0 ? m_backdrop : index == 1 ? m_ruler : m_panel; }

private:
    TSpriteEngine m_engine;
    TBackBuffer m_buffer;
    TBack* m_backdrop = nullptr;
    TBack* m_ruler = nullptr;
    TBack* m_panel = nullptr;
};

void BM_AdvanceAndRenderAll(benchmark::State& state) {
    TFullScene scene;
    for (auto _ : state) {
        scene.Advance();
        scene.Engine().RenderAll(scene.Buffer());
        benchmark::DoNotOptimize(scene.Buffer().Data());
        benchmark::ClobberMemory();
    }
    state.counters["sprites"] = static_cast<double>(scene.Engine().Count());
}
BENCHMARK(BM_AdvanceAndRenderAll)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

// The two halves on their own, to tell where the time of the pair goes.
void BM_AdvanceAll(benchmark::State& state) {
    TFullScene scene;
    for (auto _ : state) {
        scene.Advance();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AdvanceAll)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

void BM_RenderAll(benchmark::State& state) {
    TFullScene scene;
    for (auto _ : state) {
        scene.Engine().RenderAll(scene.Buffer());
        benchmark::DoNotOptimize(scene.Buffer().Data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RenderAll)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

// One background layer drawn on its own: 0 the drifting backdrop ("Фон", 10 x 18, tiled), 1 the
// ruler grid ("Фон_линейка", 32 x 32, tiled), 2 the panel picture ("PanelEdit", 1024 x 128).
void BM_RenderBackgroundLayer(benchmark::State& state) {
    TFullScene scene(false);
    TBack* layer = scene.Layer(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        layer->Render(scene.Buffer());
        benchmark::DoNotOptimize(scene.Buffer().Data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(layer->Image->Name());
}
BENCHMARK(BM_RenderBackgroundLayer)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

} // namespace
} // namespace mapedit::bench
