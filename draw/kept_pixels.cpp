/*
 * Splits the rows of a finished drawing into short pieces, stores each distinct piece once and
 * rebuilds rows from them over a changing background. Learn must come first: it fills the piece
 * table and, for every row, the indices into it. ComposeRow then builds a 16-bit row directly,
 * while ComposeRowAs works on 32-bit copies of the pieces and the background, which it converts on
 * demand and keeps. Both copy uniform pieces whole and select pixel by pixel only in mixed ones.
 */
#include "draw/kept_pixels.h"

#include "draw/cpu_features.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define MAPEDIT_KEPT_SSE2 1
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define MAPEDIT_KEPT_AVX2 1
#endif

namespace mapedit {

namespace {

#ifdef MAPEDIT_KEPT_AVX2
// A mixed piece of 32-bit pixels eight at a time, for processors with AVX2 (the build assumes
// only SSE2): each mask byte widened to a lane picks the kept pixel or the one underneath.
__attribute__((target("avx2"))) void SelectPieceAvx2(const std::uint8_t* mask,
                                                     const std::uint32_t* kept,
                                                     const std::uint32_t* below, std::uint32_t* out,
                                                     int pixels) {
    // Whole groups of eight are read and written, so `pixels` has to be a multiple of eight.
    for (int x = 0; x < pixels; x += 8) {
        // Sign extension turns 0xFF into 0xFFFFFFFF. The blend looks at the top bit of each byte,
        // so all four bytes of a pixel come from the same source.
        const __m256i m =
            _mm256_cvtepi8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask + x)));
        const __m256i k = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kept + x));
        const __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(below + x));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_blendv_epi8(u, k, m));
    }
}

#endif

// The bytes of a piece that tell it from another: its pixels and its mask.
constexpr std::size_t PieceKeyBytes =
    TKeptPixels::SegmentPixels * (sizeof(std::uint16_t) + sizeof(std::uint8_t));

} // namespace

static_assert(ScreenWidth % TKeptPixels::SegmentPixels == 0, "rows are whole pieces");

// m_rows is declared before m_rowSegments, so the clamped count is ready when the indices are
// sized. They start at 0 with no piece behind them, which is why no row can be composed before
// Learn.
TKeptPixels::TKeptPixels(int rows)
    : m_rows(std::clamp(rows, 0, ScreenHeight)),
      m_rowSegments(static_cast<std::size_t>(m_rows) * SegmentsPerRow) {
    // Never more pieces than this, and the index looks into them: they must not move.
    m_segments.reserve(m_rowSegments.size() + 1);
}

void TKeptPixels::Learn(const TBackBuffer& overBlack, const TBackBuffer& overWhite) {
    // The lookup key is read as one run of 96 bytes, 64 of pixels and 32 of mask. Kind stays out
    // of it because it follows from the mask.
    static_assert(offsetof(TSegment, Mask) == SegmentPixels * sizeof(std::uint16_t),
                  "a piece's pixels and mask lie together");
    // Clearing keeps the capacity reserved by the constructor, so learning again does not move
    // pieces either.
    m_segments.clear();
    m_index.clear();
    // ComposeRowAs recognises stale pieces only by format and count. A new drawing with as many
    // pieces as the last would pass that test, so the copies are dropped here.
    m_converted = {};
    for (int y = 0; y < m_rows; ++y) {
        const std::uint16_t* black = overBlack.Row(y);
        const std::uint16_t* white = overWhite.Row(y);
        for (int s = 0; s < SegmentsPerRow; ++s) {
            TSegment piece{};
            int drawn = 0;
            for (int i = 0; i < SegmentPixels; ++i) {
                const int x = s * SegmentPixels + i;
                // An untouched pixel is still 0 in one buffer and 0xFFFF in the other. Opaque
                // black counts as drawn, since it is 0 in both.
                const bool kept = black[x] == white[x];
                // A fixed 0 for undrawn pixels lets equal pieces match byte for byte, and
                // ComposeRow relies on it when it merges with a plain OR.
                piece.Pixels[i] = kept ? black[x] : 0;
                piece.Mask[i] = kept ? 0xFF : 0;
                drawn += kept ? 1 : 0;
            }
            piece.Kind = drawn == 0               ? TKind::Under
                         : drawn == SegmentPixels ? TKind::Kept
                                                  : TKind::Mixed;
            const std::string_view key(reinterpret_cast<const char*>(&piece), PieceKeyBytes);
            std::uint16_t index = 0;
            if (const auto found = m_index.find(key); found != m_index.end()) {
                index = found->second;
            } else {
                // At most 768 rows of 32 pieces give 24576 entries, so the index fits in 16 bits.
                index = static_cast<std::uint16_t>(m_segments.size());
                m_segments.push_back(piece);
                // The stored key must view the copy inside m_segments, because the local piece is
                // gone after this pass of the loop.
                m_index.emplace(std::string_view(reinterpret_cast<const char*>(&m_segments.back()),
                                                 PieceKeyBytes),
                                index);
            }
            m_rowSegments[static_cast<std::size_t>(y) * SegmentsPerRow + s] = index;
        }
    }
    m_index.clear();
}

// y must lie in 0..Rows() - 1; it is not checked. `under` and `out` must not overlap, as whole
// pieces are copied with memcpy.
void TKeptPixels::ComposeRow(int y, const std::uint16_t* under, std::uint16_t* out) const {
    const std::uint16_t* pieces =
        m_rowSegments.data() + static_cast<std::size_t>(y) * SegmentsPerRow;
    // Both pointers advance in the loop header, so the branches that continue early still move on
    // to the next piece.
    for (int s = 0; s < SegmentsPerRow; ++s, under += SegmentPixels, out += SegmentPixels) {
        const TSegment& piece = m_segments[pieces[s]];
        switch (piece.Kind) {
        case TKind::Under:
            std::memcpy(out, under, sizeof(piece.Pixels));
            continue;
        case TKind::Kept:
            std::memcpy(out, piece.Pixels, sizeof(piece.Pixels));
            continue;
        case TKind::Mixed:
            break;
        }
#ifdef MAPEDIT_KEPT_SSE2
        // Sixteen pixels a step: the mask's bytes doubled into 16-bit lanes select the kept
        // pixel (0 where not drawn) or the one underneath.
        for (int x = 0; x < SegmentPixels; x += 16) {
            const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(piece.Mask + x));
            const __m128i mLow = _mm_unpacklo_epi8(m, m);
            const __m128i mHigh = _mm_unpackhi_epi8(m, m);
            const auto* k = reinterpret_cast<const __m128i*>(piece.Pixels + x);
            const auto* u = reinterpret_cast<const __m128i*>(under + x);
            auto* o = reinterpret_cast<__m128i*>(out + x);
            // Only the background needs masking: where a pixel was not drawn the kept side is
            // already 0, so the OR leaves the background as it is.
            _mm_storeu_si128(
                o, _mm_or_si128(_mm_loadu_si128(k), _mm_andnot_si128(mLow, _mm_loadu_si128(u))));
            _mm_storeu_si128(o + 1, _mm_or_si128(_mm_loadu_si128(k + 1),
                                                 _mm_andnot_si128(mHigh, _mm_loadu_si128(u + 1))));
        }
#else
        for (int x = 0; x < SegmentPixels; ++x) {
            out[x] = piece.Mask[x] != 0 ? piece.Pixels[x] : under[x];
        }
#endif
    }
}

} // namespace mapedit

namespace mapedit {

// Though const, this fills m_converted: the first call for a format or a picture does the
// conversion that later rows just read.
void TKeptPixels::ComposeRowAs(int y, const TPixelFormat32& format,
                               const std::shared_ptr<const std::vector<std::uint16_t>>& tiles,
                               std::size_t under, std::uint32_t* out) const {
    TConverted& converted = m_converted;
    // The size test also catches a cache that was just reset, even if the format's key happens to
    // equal the default 0.
    if (converted.FormatKey != format.FormatKey() ||
        converted.Pieces.size() != m_segments.size() * SegmentPixels) {
        // The reset forgets the tiles as well, so the next test converts them again for the new
        // format.
        converted = {};
        converted.FormatKey = format.FormatKey();
        converted.Pieces.resize(m_segments.size() * SegmentPixels);
        for (std::size_t i = 0; i < m_segments.size(); ++i) {
            format.ConvertRow(m_segments[i].Pixels, converted.Pieces.data() + i * SegmentPixels,
                              SegmentPixels);
        }
    }
    // Tiles are compared by address, not by content, so a vector changed in place would not be
    // noticed. Holding the shared pointer keeps that address from being reused by another picture.
    if (converted.Tiles != tiles) {
        converted.Tiles = tiles;
        converted.TilesConverted.resize(tiles->size());
        format.ConvertRow(tiles->data(), converted.TilesConverted.data(),
                          static_cast<int>(tiles->size()));
    }
    // `under` counts pixels from the start of the tiles, and a full ScreenWidth of them must
    // follow it.
    const std::uint32_t* below = converted.TilesConverted.data() + under;
#ifdef MAPEDIT_KEPT_AVX2
    const bool avx2 = HasAvx2();
#endif
    const std::uint16_t* pieces =
        m_rowSegments.data() + static_cast<std::size_t>(y) * SegmentsPerRow;
    for (int s = 0; s < SegmentsPerRow; ++s, below += SegmentPixels, out += SegmentPixels) {
        const TSegment& piece = m_segments[pieces[s]];
        // Converted pieces lie end to end in the order of m_segments, so piece 3 starts at pixel
        // 96.
        const std::uint32_t* kept =
            converted.Pieces.data() + static_cast<std::size_t>(pieces[s]) * SegmentPixels;
        switch (piece.Kind) {
        case TKind::Under:
            std::memcpy(out, below, SegmentPixels * sizeof(std::uint32_t));
            continue;
        case TKind::Kept:
            std::memcpy(out, kept, SegmentPixels * sizeof(std::uint32_t));
            continue;
        case TKind::Mixed:
            break;
        }
#ifdef MAPEDIT_KEPT_AVX2
        if (avx2) {
            SelectPieceAvx2(piece.Mask, kept, below, out, SegmentPixels);
            continue;
        }
#endif
#ifdef MAPEDIT_KEPT_SSE2
        // Sixteen pixels a step, the mask's bytes widened to 32-bit lanes.
        for (int x = 0; x < SegmentPixels; x += 16) {
            const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(piece.Mask + x));
            // Doubling bytes and then 16-bit lanes stretches each mask byte over a whole 32-bit
            // pixel.
            const __m128i m16[2] = {_mm_unpacklo_epi8(m, m), _mm_unpackhi_epi8(m, m)};
            for (int half = 0; half < 2; ++half) {
                const __m128i m32[2] = {_mm_unpacklo_epi16(m16[half], m16[half]),
                                        _mm_unpackhi_epi16(m16[half], m16[half])};
                for (int quarter = 0; quarter < 2; ++quarter) {
                    // Each register holds four pixels: with x = 16, half = 1 and quarter = 0 this
                    // covers pixels 24 to 27.
                    const int at = x + half * 8 + quarter * 4;
                    const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kept + at));
                    const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + at));
                    // The kept side is masked here too, since undrawn pixels were converted along
                    // with the rest and a format need not turn 0 into 0.
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at),
                                     _mm_or_si128(_mm_and_si128(m32[quarter], k),
                                                  _mm_andnot_si128(m32[quarter], u)));
                }
            }
        }
#else
        for (int x = 0; x < SegmentPixels; ++x) {
            out[x] = piece.Mask[x] != 0 ? kept[x] : below[x];
        }
#endif
    }
}

} // namespace mapedit
