#pragma once
#include "platform/frame_converter.h"
#include "platform/letterbox.h"

#include <cstdint>

struct SDL_Surface;

namespace mapedit {

// Shows the back buffer on a window's own surface where there is no GPU to do it: centred at the
// largest whole-number scale that fits (letterboxed in black), or shrunk when even 1:1 does not
// fit. The pixels are those SDL's software renderer showed when it copied the buffer from a
// texture (the same conversion tables), without its chain of copies: one pass from the buffer
// into the surface, the black bars drawn only when the surface is new.
class TSurfacePresenter {
public:
    TSurfacePresenter();
    ~TSurfacePresenter();
    TSurfacePresenter(const TSurfacePresenter&) = delete;
    TSurfacePresenter& operator=(const TSurfacePresenter&) = delete;

    // Draws a bufferWidth x bufferHeight RGB565 frame onto the surface. Returns true when the
    // whole surface was drawn (it is new, or Invalidate was called), false when only the
    // viewport was.
    bool Draw(const std::uint16_t* frame, int bufferWidth, int bufferHeight, SDL_Surface* surface);
    // The next Draw redraws the whole surface, the bars included.
    void Invalidate() { m_surface = nullptr; }
    const TViewport& Viewport() const { return m_viewport; }

private:
    void Prepare(SDL_Surface* surface, int bufferWidth, int bufferHeight);

    SDL_Surface* m_surface = nullptr; // the surface last drawn on, compared by what it is
    int m_surfaceWidth = 0;
    int m_surfaceHeight = 0;
    std::uint32_t m_surfaceFormat = 0;
    int m_tableScaled = -1; // whether the table is that of a scaled copy; -1: no table
    std::uint32_t m_tableFormat = 0;
    TViewport m_viewport;
    TFrameConverter m_converter;
    SDL_Surface* m_frame = nullptr; // wraps the buffer for the copies SDL makes itself
};

} // namespace mapedit
