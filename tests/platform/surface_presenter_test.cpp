// Tests for presenting the back buffer on a window surface: the pixels must be exactly those SDL's
// software renderer showed when the frame went through a streaming texture (the way the editor
// presented before), in every common window format, at 1:1, scaled, letterboxed and shrunk, whether
// the frame is drawn whole or by its changes from the one shown.
#include "platform/surface_presenter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <tuple>
#include <vector>

namespace mapedit::testing {
namespace {

constexpr int BufferWidth = 1024;
constexpr int BufferHeight = 768;

struct TPresentCase {
    const char* Title;
    int Width;
    int Height;
    std::uint32_t Format;
};

void PrintTo(const TPresentCase& c, std::ostream* os) {
    *os << c.Title;
}

// Every RGB565 value appears in the frame (an odd step walks all of them), in runs and singly.
std::vector<std::uint16_t> TestFrame() {
    std::vector<std::uint16_t> frame(static_cast<std::size_t>(BufferWidth) * BufferHeight);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        frame[i] = static_cast<std::uint16_t>(i < frame.size() / 2 ? i * 40503U : (i / 7) * 3U);
    }
    return frame;
}

using TSurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

TSurfacePtr MakeSurface(const TPresentCase& c) {
    return {
        SDL_CreateRGBSurfaceWithFormat(0, c.Width, c.Height, SDL_BITSPERPIXEL(c.Format), c.Format),
        &SDL_FreeSurface};
}

// The frame as SDL's software renderer shows it through a streaming texture.
TSurfacePtr RenderedThroughTexture(const TPresentCase& c, const std::vector<std::uint16_t>& frame) {
    TSurfacePtr surface = MakeSurface(c);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface.get());
    SDL_Texture* texture = SDL_CreateTexture(
        renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, BufferWidth, BufferHeight);
    EXPECT_NE(texture, nullptr) << SDL_GetError();
    SDL_UpdateTexture(texture, nullptr, frame.data(), BufferWidth * 2);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    const TViewport v = FitBuffer(c.Width, c.Height, BufferWidth, BufferHeight);
    const SDL_Rect target{v.Left, v.Top, v.Width, v.Height};
    SDL_RenderCopy(renderer, texture, nullptr, &target);
    SDL_RenderPresent(renderer);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    return surface;
}

// The first row where two surfaces of the same size and format differ, or -1.
int FirstDifferentRow(SDL_Surface* a, SDL_Surface* b) {
    const std::size_t rowBytes = static_cast<std::size_t>(a->w) * a->format->BytesPerPixel;
    for (int y = 0; y < a->h; ++y) {
        if (std::memcmp(static_cast<const std::uint8_t*>(a->pixels) + y * a->pitch,
                        static_cast<const std::uint8_t*>(b->pixels) + y * b->pitch,
                        rowBytes) != 0) {
            return y;
        }
    }
    return -1;
}

using TRect = std::tuple<int, int, int, int>;

std::vector<TRect> Rects(const TSurfacePresenter& presenter) {
    std::vector<TRect> rects;
    for (const TSurfaceRect& r : presenter.Changed()) {
        rects.emplace_back(r.Left, r.Top, r.Width, r.Height);
    }
    return rects;
}

class SurfacePresenterTest : public ::testing::TestWithParam<TPresentCase> {};

TEST_P(SurfacePresenterTest, ShowsThePixelsOfTheTexturePath) {
    const TPresentCase& c = GetParam();
    const std::vector<std::uint16_t> frame = TestFrame();
    const TSurfacePtr expected = RenderedThroughTexture(c, frame);
    TSurfacePtr surface = MakeSurface(c);
    ASSERT_TRUE(expected && surface) << SDL_GetError();
    // Garbage where the bars go: the presenter must paint them black.
    std::memset(surface->pixels, 0x5A, static_cast<std::size_t>(surface->pitch) * surface->h);

    TSurfacePresenter presenter;
    EXPECT_TRUE(presenter.Draw(frame.data(), BufferWidth, BufferHeight, surface.get()));
    EXPECT_EQ(FirstDifferentRow(expected.get(), surface.get()), -1);

    // The next frame draws the viewport only, and the bars stay black.
    std::vector<std::uint16_t> next = frame;
    for (std::uint16_t& pixel : next) {
        pixel = static_cast<std::uint16_t>(pixel ^ 0x0841);
    }
    EXPECT_FALSE(presenter.Draw(next.data(), BufferWidth, BufferHeight, surface.get()));
    EXPECT_EQ(FirstDifferentRow(RenderedThroughTexture(c, next).get(), surface.get()), -1);
    const TViewport v = presenter.Viewport();
    EXPECT_EQ(Rects(presenter), (std::vector<TRect>{{v.Left, v.Top, v.Width, v.Height}}));

    // The same frame again changes nothing; then a few rows change, in the caller's own buffer
    // (the presenter must compare with its own copy of what it showed).
    const bool converted = c.Format != SDL_PIXELFORMAT_RGB24 && v.Width >= BufferWidth;
    EXPECT_FALSE(presenter.Draw(next.data(), BufferWidth, BufferHeight, surface.get()));
    EXPECT_EQ(Rects(presenter).size(), converted ? 0U : 1U);
    for (int x : {0, 500, BufferWidth - 1}) {
        next[static_cast<std::size_t>(10) * BufferWidth + x] ^= 0xFFFF;
        next[static_cast<std::size_t>(700) * BufferWidth + x] ^= 0x0020;
    }
    next[static_cast<std::size_t>(14) * BufferWidth + 9] ^= 0x8000; // close enough to join row 10
    EXPECT_FALSE(presenter.Draw(next.data(), BufferWidth, BufferHeight, surface.get()));
    EXPECT_EQ(FirstDifferentRow(RenderedThroughTexture(c, next).get(), surface.get()), -1);
    if (converted) {
        const int scale = v.Width / BufferWidth;
        EXPECT_EQ(Rects(presenter),
                  (std::vector<TRect>{{v.Left, v.Top + 10 * scale, v.Width, 5 * scale},
                                      {v.Left, v.Top + 700 * scale, v.Width, scale}}));
    }
}

// The black frame shown while the editor starts: black as a frame of black shows, the whole
// surface sent; the first real frame after it is put in by its changes from black.
TEST_P(SurfacePresenterTest, ABlackFrameFirstChangesNothingThatFollows) {
    const TPresentCase& c = GetParam();
    const std::vector<std::uint16_t> black(static_cast<std::size_t>(BufferWidth) * BufferHeight);
    TSurfacePtr surface = MakeSurface(c);
    ASSERT_TRUE(surface) << SDL_GetError();
    std::memset(surface->pixels, 0x5A, static_cast<std::size_t>(surface->pitch) * surface->h);

    TSurfacePresenter presenter;
    EXPECT_TRUE(presenter.DrawBlack(BufferWidth, BufferHeight, surface.get()));
    EXPECT_EQ(FirstDifferentRow(RenderedThroughTexture(c, black).get(), surface.get()), -1);
    EXPECT_EQ(Rects(presenter), (std::vector<TRect>{{0, 0, c.Width, c.Height}}));

    std::vector<std::uint16_t> frame = TestFrame();
    std::fill(frame.begin(), frame.begin() + 3 * BufferWidth, std::uint16_t{0}); // still black
    EXPECT_FALSE(presenter.Draw(frame.data(), BufferWidth, BufferHeight, surface.get()));
    EXPECT_EQ(FirstDifferentRow(RenderedThroughTexture(c, frame).get(), surface.get()), -1);
}

// Rows given a key are left alone only while the surface shows a frame drawn with the same key
// for the same rows: any other frame between, a new surface or a black frame, and they are
// looked at again. Every step must show what drawing the frame without hints shows.
TEST(SurfacePresenter, LeavesRowsWithAKeyAloneOnlyAfterAFrameWithTheSame) {
    const TPresentCase c{"", 1024, 768, SDL_PIXELFORMAT_RGB888};
    constexpr TRowBand Panel{640, BufferHeight - 1};
    const std::vector<std::uint16_t> first = TestFrame();
    std::vector<std::uint16_t> second = first;
    std::fill(second.begin() + static_cast<std::ptrdiff_t>(Panel.First) * BufferWidth, second.end(),
              std::uint16_t{0x1234});
    struct TStep {
        const char* Title;
        const std::vector<std::uint16_t>* Frame;
        TRowBand Same;
        std::uint64_t Key;
        bool Black; // a black frame before it
    };
    const TStep steps[] = {
        {"the first frame, with a key", &first, Panel, 5, false},
        {"other rows, another key", &second, Panel, 6, false},
        {"the same key again", &second, Panel, 6, false},
        {"a frame without a key", &first, Panel, 0, false},
        {"the key from before that frame", &second, Panel, 6, false},
        {"the same key for other rows", &first, {600, BufferHeight - 1}, 6, false},
        {"a key again", &second, Panel, 7, false},
        {"after a black frame", &second, Panel, 7, true},
    };
    TSurfacePtr surface = MakeSurface(c);
    TSurfacePresenter presenter;
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Title);
        if (step.Black) {
            presenter.DrawBlack(BufferWidth, BufferHeight, surface.get());
        }
        TFrameHints hints;
        hints.Same = step.Same;
        hints.SameKey = step.Key;
        presenter.Draw(step.Frame->data(), BufferWidth, BufferHeight, surface.get(), hints);
        EXPECT_EQ(FirstDifferentRow(RenderedThroughTexture(c, *step.Frame).get(), surface.get()),
                  -1);
    }
    // With the key it had, a frame whose keyed rows were (wrongly) changed is not looked at there:
    // the hint is what saves comparing those rows.
    std::vector<std::uint16_t> changed = second;
    changed.back() ^= 0xFFFF;
    TFrameHints hints;
    hints.Same = Panel;
    hints.SameKey = 7;
    presenter.Draw(changed.data(), BufferWidth, BufferHeight, surface.get(), hints);
    EXPECT_TRUE(presenter.Changed().empty());
}

const TPresentCase PresentCases[] = {
    {"XRGB8888_OneToOne", 1024, 768, SDL_PIXELFORMAT_RGB888},
    {"XRGB8888_Letterboxed", 1280, 1024, SDL_PIXELFORMAT_RGB888},
    {"XRGB8888_Twice", 2048, 1536, SDL_PIXELFORMAT_RGB888},
    {"XRGB8888_ThriceLetterboxed", 3100, 2400, SDL_PIXELFORMAT_RGB888},
    {"XRGB8888_Shrunk", 800, 600, SDL_PIXELFORMAT_RGB888},
    {"ARGB8888_OneToOne", 1024, 768, SDL_PIXELFORMAT_ARGB8888},
    {"ARGB8888_Twice", 2048, 1536, SDL_PIXELFORMAT_ARGB8888},
    {"XBGR8888_Letterboxed", 1366, 800, SDL_PIXELFORMAT_BGR888},
    {"XBGR8888_Twice", 2048, 1600, SDL_PIXELFORMAT_BGR888},
    {"RGB565_OneToOne", 1024, 768, SDL_PIXELFORMAT_RGB565},
    {"RGB565_Twice", 2100, 1540, SDL_PIXELFORMAT_RGB565},
    {"RGB24_OneToOne", 1024, 768, SDL_PIXELFORMAT_RGB24},
    {"RGB24_Twice", 2048, 1536, SDL_PIXELFORMAT_RGB24},
};
INSTANTIATE_TEST_SUITE_P(Formats, SurfacePresenterTest, ::testing::ValuesIn(PresentCases),
                         [](const auto& info) { return std::string(info.param.Title); });

TEST(SurfacePresenter, RedrawsTheBarsWhenAskedOrWhenTheSurfaceChanges) {
    const std::vector<std::uint16_t> frame = TestFrame();
    const TPresentCase small{"", 1280, 1024, SDL_PIXELFORMAT_RGB888};
    TSurfacePtr surface = MakeSurface(small);
    TSurfacePresenter presenter;
    EXPECT_TRUE(presenter.Draw(frame.data(), BufferWidth, BufferHeight, surface.get()));
    std::memset(surface->pixels, 0x5A, static_cast<std::size_t>(surface->pitch) * surface->h);
    presenter.Invalidate();
    EXPECT_TRUE(presenter.Draw(frame.data(), BufferWidth, BufferHeight, surface.get()));
    EXPECT_EQ(FirstDifferentRow(RenderedThroughTexture(small, frame).get(), surface.get()), -1);

    EXPECT_EQ(Rects(presenter), (std::vector<TRect>{{0, 0, 1280, 1024}}));

    // A new surface of the same size and format is drawn whole too.
    TSurfacePtr other = MakeSurface(small);
    std::memset(other->pixels, 0x5A, static_cast<std::size_t>(other->pitch) * other->h);
    EXPECT_TRUE(presenter.Draw(frame.data(), BufferWidth, BufferHeight, other.get()));
    EXPECT_EQ(FirstDifferentRow(RenderedThroughTexture(small, frame).get(), other.get()), -1);

    const TPresentCase large{"", 2048, 1536, SDL_PIXELFORMAT_RGB888};
    TSurfacePtr larger = MakeSurface(large);
    EXPECT_TRUE(presenter.Draw(frame.data(), BufferWidth, BufferHeight, larger.get()));
    EXPECT_EQ(FirstDifferentRow(RenderedThroughTexture(large, frame).get(), larger.get()), -1);
    EXPECT_EQ(presenter.Viewport().Width, 2048);
}

} // namespace
} // namespace mapedit::testing
