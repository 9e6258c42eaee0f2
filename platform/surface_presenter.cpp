/*
 * Puts RGB565 frames onto a window surface, through a colour table at whole-number scales and
 * through SDL's own scaled copy otherwise. Draw and DrawBlack hand a surface to Prepare, which
 * paints it black, fits the viewport and rebuilds the table if the format or kind of copy changed.
 * Draw then either converts the rows that differ from the kept copy of the last frame, or puts in
 * the whole frame. That copy and the row key must describe what the surface really holds, so a
 * path that breaks this drops them. The caller reads Changed() after each call to learn what to
 * send.
 */
#include "platform/surface_presenter.h"

#include <SDL.h>

#include <cstddef>
#include <numeric>
#include <vector>

namespace mapedit {

namespace {

// The pixel SDL makes of every RGB565 value in the given format: by a plain copy, or by a scaled
// one, which goes through other conversion code and gives some colours one step apart.
std::vector<std::uint32_t> MakeTable(std::uint32_t format, bool scaled) {
    std::vector<std::uint16_t> values(TFrameConverter::TableSize);
    std::iota(values.begin(), values.end(), std::uint16_t{0});
    // 256 x 256 pixels hold each 16-bit value once, at column v % 256 of row v / 256: 0x1234 lies
    // at column 52 of row 18.
    constexpr int Side = 256;
    const int factor = scaled ? 2 : 1;
    // The surface borrows the vector's memory, so it has to be freed before the vector goes. The
    // pitch is in bytes, two per pixel.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(values.data(), Side, Side, 16,
                                                             Side * 2, SDL_PIXELFORMAT_RGB565);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, Side * factor, Side * factor,
                                                         SDL_BITSPERPIXEL(format), format);
    std::vector<std::uint32_t> table;
    if (source && target) {
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
        const int copied = scaled ? SDL_BlitScaled(source, nullptr, target, nullptr)
                                  : SDL_BlitSurface(source, nullptr, target, nullptr);
        const int bytes = target->format->BytesPerPixel;
        // With three bytes per pixel, or after a failed copy, the table is returned empty.
        if (copied == 0 && (bytes == 2 || bytes == 4)) {
            table.resize(TFrameConverter::TableSize);
            SDL_LockSurface(target);
            for (int y = 0; y < Side; ++y) {
                // Rows are stepped by the pitch, as SDL may pad them. In a scaled copy each value
                // fills a 2 x 2 block and its top left pixel is read: 0x1234 is found at column
                // 104 of row 36.
                const auto* row = static_cast<const std::uint8_t*>(target->pixels) +
                                  static_cast<std::ptrdiff_t>(y) * factor * target->pitch;
                for (int x = 0; x < Side; ++x) {
                    const std::uint8_t* pixel =
                        row + static_cast<std::ptrdiff_t>(x) * factor * bytes;
                    table[static_cast<std::size_t>(y) * Side + x] =
                        bytes == 4 ? *reinterpret_cast<const std::uint32_t*>(pixel)
                                   : *reinterpret_cast<const std::uint16_t*>(pixel);
                }
            }
            SDL_UnlockSurface(target);
        }
    }
    // SDL_FreeSurface accepts null, so this also cleans up when just one surface could be made.
    SDL_FreeSurface(target);
    SDL_FreeSurface(source);
    return table;
}

} // namespace

TSurfacePresenter::TSurfacePresenter() = default;

TSurfacePresenter::~TSurfacePresenter() {
    // Frees the wrapper alone: the pixels it points at belong to the caller of Draw.
    SDL_FreeSurface(m_frame);
}

// Runs with the surface already locked where it needs locking, and before the viewport is read for
// drawing.
void TSurfacePresenter::Prepare(SDL_Surface* surface, int bufferWidth, int bufferHeight) {
    m_surface = surface;
    m_showsShown = false; // what the surface holds is not known
    m_surfaceWidth = surface->w;
    m_surfaceHeight = surface->h;
    m_surfaceFormat = surface->format->format;
    m_viewport = FitBuffer(surface->w, surface->h, bufferWidth, bufferHeight);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0, 0, 0, 255));
    if (!TFrameConverter::CanConvert(m_viewport, bufferWidth, bufferHeight)) {
        return;
    }
    // A 640 pixel wide buffer in a 1280 pixel wide viewport counts as scaled, in a 640 one as
    // plain. Going from double to triple size therefore keeps the table, while the initial -1
    // matches neither and forces the first build.
    const int scaled = m_viewport.Width != bufferWidth ? 1 : 0;
    if (scaled != m_tableScaled || m_surfaceFormat != m_tableFormat) {
        m_converter.SetTable(MakeTable(m_surfaceFormat, scaled != 0),
                             surface->format->BytesPerPixel);
        m_tableScaled = scaled;
        m_tableFormat = m_surfaceFormat;
    }
}

bool TSurfacePresenter::Draw(const std::uint16_t* frame, int bufferWidth, int bufferHeight,
                             SDL_Surface* surface, const TFrameHints& hints) {
    m_changed.clear();
    // The rows with a key are those of the last frame only if it had the same key for them.
    TFrameHints used = hints;
    if (hints.SameKey != m_sameKey || hints.Same != m_sameRows) {
        used.SameKey = 0;
    }
    // Cleared until this frame has been converted, so that an early return or SDL's copy leaves no
    // key that a later frame could match.
    m_sameKey = 0;
    if (!surface) {
        return false;
    }
    // After Invalidate the remembered pointer is null, which differs from any surface that gets
    // here.
    const bool whole = surface != m_surface || surface->w != m_surfaceWidth ||
                       surface->h != m_surfaceHeight || surface->format->format != m_surfaceFormat;
    // A failed lock leaves the remembered surface as it was, so a new one still counts as new on
    // the next call.
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        return false;
    }
    if (whole) {
        Prepare(surface, bufferWidth, bufferHeight);
    }
    const TSurfaceRect all{0, 0, surface->w, surface->h};
    const TSurfaceRect viewport{m_viewport.Left, m_viewport.Top, m_viewport.Width,
                                m_viewport.Height};
    const std::size_t size = static_cast<std::size_t>(bufferWidth) * bufferHeight;
    if (m_converter.Ready() && TFrameConverter::CanConvert(m_viewport, bufferWidth, bufferHeight)) {
        if (m_showsShown && m_shownWidth == bufferWidth && m_shown.size() == size) {
            m_converter.ConvertChanged(frame, m_shown.data(), m_shownRowKnown.data(), used,
                                       bufferWidth, bufferHeight, m_viewport, surface->pixels,
                                       surface->pitch, m_changedRows);
            MergeRowBands(m_changedRows, MinBandGap, MaxBands);
            // With the scale at 2 and the viewport's top at 60, buffer rows 10 to 14 become a
            // rectangle 10 pixels high starting at 80.
            const int scale = m_viewport.Width / bufferWidth;
            for (const TRowBand& band : m_changedRows) {
                m_changed.push_back({m_viewport.Left, m_viewport.Top + band.First * scale,
                                     m_viewport.Width, (band.Last - band.First + 1) * scale});
            }
        } else {
            // The pointer is replaced, so the copy kept below is taken from the completed frame
            // and not from the caller's buffer.
            frame = WholeFrame(frame, bufferWidth, bufferHeight, hints, m_whole);
            m_converter.Convert(frame, bufferWidth, bufferHeight, m_viewport, surface->pixels,
                                surface->pitch);
            // The copy of the frame shown is kept from the second frame on: the first one
            // shows without waiting for the copy's memory (new memory is slow to touch).
            if (m_drewBefore) {
                m_shown.assign(frame, frame + size);
                m_shownRowKnown.assign(static_cast<std::size_t>(bufferHeight), 1);
                m_shownWidth = bufferWidth;
                m_showsShown = true;
            }
            m_drewBefore = true;
            // On a new surface the bars were painted too, so they have to be sent along with the
            // viewport.
            m_changed.push_back(whole ? all : viewport);
        }
        if (SDL_MUSTLOCK(surface)) {
            SDL_UnlockSurface(surface);
        }
        m_sameKey = hints.SameKey;
        m_sameRows = hints.Same;
        return whole;
    }
    // Shrinking, or a pixel format of three bytes: SDL's own scaled copy of the whole frame.
    m_showsShown = false;
    // SDL refuses to blit to a locked surface, so the unlocking comes before DrawBySdl.
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
    frame = WholeFrame(frame, bufferWidth, bufferHeight, hints, m_whole);
    if (DrawBySdl(frame, bufferWidth, bufferHeight, surface)) {
        m_changed.push_back(whole ? all : viewport);
    } else if (whole) {
        m_changed.push_back(all); // the bars at least
    }
    return whole;
}

bool TSurfacePresenter::DrawBlack(int bufferWidth, int bufferHeight, SDL_Surface* surface) {
    m_changed.clear();
    m_sameKey = 0;
    if (!surface || (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)) {
        return false;
    }
    // What a black frame would give: the viewport is as black as the bars. The next frame is
    // then drawn whole.
    Prepare(surface, bufferWidth, bufferHeight);
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
    if (m_converter.Ready() && TFrameConverter::CanConvert(m_viewport, bufferWidth, bufferHeight)) {
        // The converter's black, which may differ from the bars' in the unused byte.
        SDL_Rect viewport{m_viewport.Left, m_viewport.Top, m_viewport.Width, m_viewport.Height};
        SDL_FillRect(surface, &viewport, m_converter.PixelOf(0));
    }
    m_changed.push_back({0, 0, surface->w, surface->h});
    return true;
}

bool TSurfacePresenter::DrawBySdl(const std::uint16_t* frame, int bufferWidth, int bufferHeight,
                                  SDL_Surface* surface) {
    // The wrapper is kept from frame to frame and made anew when the buffer size changes.
    if (!m_frame || m_frame->w != bufferWidth || m_frame->h != bufferHeight) {
        SDL_FreeSurface(m_frame);
        m_frame = SDL_CreateRGBSurfaceWithFormatFrom(nullptr, bufferWidth, bufferHeight, 16,
                                                     bufferWidth * 2, SDL_PIXELFORMAT_RGB565);
    }
    if (!m_frame) {
        return false;
    }
    // The cast is harmless because SDL just reads the source of a blit. The pointer is set again
    // on each call, as the frame may lie elsewhere next time.
    m_frame->pixels = const_cast<std::uint16_t*>(frame);
    SDL_SetSurfaceBlendMode(m_frame, SDL_BLENDMODE_NONE);
    // SDL_BlitScaled may write the clipped rectangle back, so it gets a local one and m_viewport
    // stays as fitted.
    SDL_Rect target{m_viewport.Left, m_viewport.Top, m_viewport.Width, m_viewport.Height};
    return SDL_BlitScaled(m_frame, nullptr, surface, &target) == 0;
}

} // namespace mapedit
