#include "draw/kept_pixels.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define MAPEDIT_KEPT_SSE2 1
#endif

namespace mapedit {

TKeptPixels::TKeptPixels(int rows)
    : m_rows(std::clamp(rows, 0, ScreenHeight)),
      m_pixels(static_cast<std::size_t>(m_rows) * ScreenWidth),
      m_mask(static_cast<std::size_t>(m_rows) * ScreenWidth),
      m_kinds(static_cast<std::size_t>(m_rows), TRowKind::Under) {}

void TKeptPixels::Learn(const TBackBuffer& overBlack, const TBackBuffer& overWhite) {
    for (int y = 0; y < m_rows; ++y) {
        const std::uint16_t* black = overBlack.Row(y);
        const std::uint16_t* white = overWhite.Row(y);
        std::uint16_t* pixels = m_pixels.data() + static_cast<std::size_t>(y) * ScreenWidth;
        std::uint8_t* mask = m_mask.data() + static_cast<std::size_t>(y) * ScreenWidth;
        int drawn = 0;
        for (int x = 0; x < ScreenWidth; ++x) {
            const bool kept = black[x] == white[x];
            pixels[x] = kept ? black[x] : 0;
            mask[x] = kept ? 0xFF : 0;
            drawn += kept ? 1 : 0;
        }
        m_kinds[static_cast<std::size_t>(y)] = drawn == 0             ? TRowKind::Under
                                               : drawn == ScreenWidth ? TRowKind::Kept
                                                                      : TRowKind::Mixed;
    }
}

void TKeptPixels::ComposeRow(int y, const std::uint16_t* under, std::uint16_t* out) const {
    const std::size_t start = static_cast<std::size_t>(y) * ScreenWidth;
    const std::uint16_t* kept = m_pixels.data() + start;
    switch (m_kinds[static_cast<std::size_t>(y)]) {
    case TRowKind::Under:
        std::memcpy(out, under, ScreenWidth * sizeof(std::uint16_t));
        return;
    case TRowKind::Kept:
        std::memcpy(out, kept, ScreenWidth * sizeof(std::uint16_t));
        return;
    case TRowKind::Mixed:
        break;
    }
    const std::uint8_t* mask = m_mask.data() + start;
    int x = 0;
#ifdef MAPEDIT_KEPT_SSE2
    // Sixteen pixels a step: the mask's bytes doubled into 16-bit lanes select the kept pixel
    // (0 where not drawn) or the one underneath.
    for (; x + 16 <= ScreenWidth; x += 16) {
        const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + x));
        const __m128i mLow = _mm_unpacklo_epi8(m, m);
        const __m128i mHigh = _mm_unpackhi_epi8(m, m);
        const auto* k = reinterpret_cast<const __m128i*>(kept + x);
        const auto* u = reinterpret_cast<const __m128i*>(under + x);
        auto* o = reinterpret_cast<__m128i*>(out + x);
        _mm_storeu_si128(
            o, _mm_or_si128(_mm_loadu_si128(k), _mm_andnot_si128(mLow, _mm_loadu_si128(u))));
        _mm_storeu_si128(o + 1, _mm_or_si128(_mm_loadu_si128(k + 1),
                                             _mm_andnot_si128(mHigh, _mm_loadu_si128(u + 1))));
    }
#endif
    for (; x < ScreenWidth; ++x) {
        out[x] = mask[x] != 0 ? kept[x] : under[x];
    }
}

} // namespace mapedit
