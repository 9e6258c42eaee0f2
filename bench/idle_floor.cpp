// The floor of an idle editor's CPU use: a window of the editor's size whose top 1024 x 640
// pixels show a drifting backdrop, 3 pixels further every 50 ms tick, sent to the display
// the way the editor sends a frame without a GPU (the window's own surface, one rectangle of
// changed rows a tick, SDL_UpdateWindowSurfaceRects) and nothing else: no sprites, no 16-bit
// back buffer, no conversion, no comparison with the frame shown. What the editor spends above
// this program's CPU time (and the X server above its share for this program) is its own.
//
//   mapedit_idle_floor [SECONDS]     (default: until the window is closed)

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int Width = 1024;
constexpr int Height = 768;
constexpr int BandHeight = 640;
constexpr int Tile = 32;
constexpr Uint32 TickMs = 50;
constexpr int DriftPerTick = 3;
constexpr int StripWidth = Width + Tile;

// A 32 x 32 tile of the window's format: a dark field with a lighter grid line, like the
// editor's backdrop seen through the ruler.
std::vector<Uint32> MakeTile(const SDL_PixelFormat* format) {
    std::vector<Uint32> tile(Tile * Tile);
    for (int y = 0; y < Tile; ++y) {
        for (int x = 0; x < Tile; ++x) {
            const bool line = x == 0 || y == 0;
            const Uint8 shade = static_cast<Uint8>(30 + (x * 7 + y * 3) % 9);
            tile[static_cast<std::size_t>(y * Tile + x)] =
                line ? SDL_MapRGB(format, 70, 70, 140) : SDL_MapRGB(format, shade, shade, 48);
        }
    }
    return tile;
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 0.0;
    // The window's own surface through X11's shared memory, as the editor has it without a GPU
    // (otherwise SDL puts the surface through a renderer of its own).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "mapedit_idle_floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("idle floor", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, Width, Height, 0);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface || surface->format->BytesPerPixel != 4) {
        std::fprintf(stderr, "mapedit_idle_floor: no 32-bit window surface: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    // The backdrop's 32 rows, each a tile wider than the window, so that a drifted row is one
    // copy from an offset into it.
    const std::vector<Uint32> tile = MakeTile(surface->format);
    std::vector<Uint32> strip(static_cast<std::size_t>(Tile * StripWidth));
    for (int y = 0; y < Tile; ++y) {
        for (int x = 0; x < StripWidth; ++x) {
            strip[static_cast<std::size_t>(y * StripWidth + x)] =
                tile[static_cast<std::size_t>(y * Tile + x % Tile)];
        }
    }
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_UpdateWindowSurface(window);

    const Uint32 start = SDL_GetTicks();
    Uint32 due = start;
    int offset = 0;
    for (bool running = true; running;) {
        const Uint32 now = SDL_GetTicks();
        if (static_cast<Sint32>(now - due) >= 0) {
            due += TickMs;
            offset = (offset + DriftPerTick) % Tile;
            auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
            for (int y = 0; y < BandHeight; ++y) {
                const Uint32* source =
                    &strip[static_cast<std::size_t>(((y + offset) % Tile) * StripWidth + offset)];
                std::memcpy(pixels + static_cast<std::ptrdiff_t>(y) * surface->pitch, source,
                            Width * sizeof(Uint32));
            }
            // One rectangle of rows, as the editor sends an idle frame.
            const SDL_Rect band{0, 0, Width, BandHeight - 1};
            SDL_UpdateWindowSurfaceRects(window, &band, 1);
            if (seconds > 0 && (now - start) / 1000.0 >= seconds) {
                break;
            }
        }
        const Sint32 wait = static_cast<Sint32>(due - SDL_GetTicks());
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, wait > 0 ? wait : 0) && event.type == SDL_QUIT) {
            running = false;
        }
        while (SDL_PollEvent(&event)) {
            running = running && event.type != SDL_QUIT;
        }
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
