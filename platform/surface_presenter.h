#pragma once
#include "platform/frame_converter.h"
#include "platform/letterbox.h"

#include <cstdint>
#include <optional>
#include <vector>

struct SDL_Surface;

namespace mapedit {

// A rectangle of a surface, in its pixels.
struct TSurfaceRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// Shows the back buffer on a window's own surface where there is no GPU to do it: centred at the
// largest whole-number scale that fits (letterboxed in black), or shrunk when even 1:1 does not
// fit. The pixels are those SDL's software renderer showed when it copied the buffer from a
// texture (the same conversion tables), without its chain of copies: one pass from the buffer
// into the surface, the black bars drawn only when the surface is new. Once the surface shows a
// frame, the next one is put in by its differences from it, and the rows that changed are all that
// needs sending to the display.
class TSurfacePresenter {
public:
    TSurfacePresenter();
    ~TSurfacePresenter();
    TSurfacePresenter(const TSurfacePresenter&) = delete;
    TSurfacePresenter& operator=(const TSurfacePresenter&) = delete;

    // Draws a bufferWidth x bufferHeight RGB565 frame onto the surface. Returns true when the
    // whole surface was drawn (it is new, or Invalidate was called), false when at most the
    // viewport was; Changed() then tells which parts of it.
    // The hints tell what the caller knows of the frame: rows redrawn under the moving backdrop
    // are put in whole without being compared first, and rows the last frame drawn had the same
    // key for are left as they are.
    bool Draw(const std::uint16_t* frame, int bufferWidth, int bufferHeight, SDL_Surface* surface,
              const TFrameHints& hints = {});
    // Draw with an all-black frame.
    bool DrawBlack(int bufferWidth, int bufferHeight, SDL_Surface* surface);
    // The next Draw redraws the whole surface, the bars included.
    void Invalidate() { m_surface = nullptr; }
    const TViewport& Viewport() const { return m_viewport; }
    // The rectangles of the surface the last Draw changed, top to bottom and apart: the whole
    // surface after a whole drawing, none when the frame was the one shown. Few, as each is a
    // request to the display server: bands of rows close together are sent as one.
    const std::vector<TSurfaceRect>& Changed() const { return m_changed; }

    // Bands of buffer rows fewer than this apart are sent as one, and at most this many bands.
    // Through shared memory to a local X server a request cost about as much as two rows of
    // 1024 pixels (some 0.2 us against 0.1 us a row, over a fixed 30 us a frame), and sending
    // the rows themselves costs more where the server is reached by a socket.
    static constexpr int MinBandGap = 8;
    static constexpr int MaxBands = 8;

private:
    void Prepare(SDL_Surface* surface, int bufferWidth, int bufferHeight);
    bool DrawBySdl(const std::uint16_t* frame, int bufferWidth, int bufferHeight,
                   SDL_Surface* surface);

    SDL_Surface* m_surface = nullptr; // the surface last drawn on, compared by what it is
    int m_surfaceWidth = 0;
    int m_surfaceHeight = 0;
    std::uint32_t m_surfaceFormat = 0;
    int m_tableScaled = -1; // whether the table is that of a scaled copy; -1: no table
    std::uint32_t m_tableFormat = 0;
    TViewport m_viewport;
    TFrameConverter m_converter;
    // The rows the surface shows from a frame with a key, and the key; 0 when none.
    TRowBand m_sameRows{0, -1};
    std::uint64_t m_sameKey = 0;
    SDL_Surface* m_frame = nullptr; // wraps the buffer for the copies SDL makes itself
    // The frame the surface shows, when it was put in by the converter (the buffer behind the
    // caller's pointer is drawn on for the next frame, so this is a copy).
    std::vector<std::uint16_t> m_shown;
    std::vector<std::uint16_t> m_whole; // a frame made whole, for a drawing that reads every row
    // Per row of m_shown, whether it holds the row shown (0 after the row was put in unread).
    std::vector<std::uint8_t> m_shownRowKnown;
    int m_shownWidth = 0;
    bool m_showsShown = false;
    bool m_drewBefore = false; // a frame was converted whole before
    std::vector<TRowBand> m_changedRows;
    std::vector<TSurfaceRect> m_changed;
};

} // namespace mapedit
