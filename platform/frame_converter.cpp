/*
 * Turns RGB565 frames into a window's 16-bit or 32-bit pixels, by table lookup or, where the table
 * is found equal to a formula, by arithmetic on many pixels at once. SetTable must have accepted a
 * table before Convert or ConvertChanged write anything. Convert writes all rows; ConvertChanged
 * compares with the previous frame, writes the differences and keeps previous and rowsKnown in
 * step with the target, so each call depends on the state the last one left. WholeFrame completes
 * a frame whose redrawn rows are made elsewhere, and MergeRowBands thins out a list of changed
 * rows.
 */
#include "platform/frame_converter.h"

#include "draw/cpu_features.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// Says that the compiler can build single functions for AVX2; whether the processor has it is
// asked at run time.
#define MAPEDIT_HAS_AVX2_PATH 1
#endif

namespace mapedit {

namespace {

// SDL's plain conversion of RGB565 to 32-bit XRGB (a 24-bit X display) follows this formula, so
// the pixels can be computed eight at a time instead of looked up one by one. It is used only
// where it gives exactly the table's pixels.
constexpr std::uint32_t XrgbFormula(std::uint32_t value) {
    const std::uint32_t r = value >> 11;
    const std::uint32_t g = (value >> 5) & 63;
    const std::uint32_t b = value & 31;
    // For r = 16 this is 128 + (236880 >> 16) = 128 + 3 = 131, and for r = 31 it is 248 + 7 = 255.
    const std::uint32_t red = 8 * r + ((7 * r * 2115) >> 16);  // r * 255 / 31, rounded down
    const std::uint32_t blue = 8 * b + ((7 * b * 2115) >> 16); // likewise
    // The six green bits are taken as two halves of three. The largest value, 63, gives 28 + 226 =
    // 254 and not 255, so a table must hold 254 there too to count as equal.
    const std::uint32_t green = 4 * (g & 7) + (((g >> 3) * 2072) >> 6);
    return 0xFF000000U | red << 16 | green << 8 | blue;
}

#if defined(__SSE2__)
// Eight pixels by the formula above.
inline void StoreXrgbByFormula(__m128i p, std::uint32_t* target) {
    const __m128i low5 = _mm_set1_epi16(31);
    const __m128i low3 = _mm_set1_epi16(7);
    const __m128i fifth = _mm_set1_epi16(2115);
    const __m128i greenHigh = _mm_set1_epi16(2072);
    const __m128i alpha = _mm_set1_epi16(static_cast<short>(0xFF00));
    const auto expand5 = [&](__m128i x) {
        const __m128i x8 = _mm_slli_epi16(x, 3);
        // x8 - x is 7 * x, and the high half of its product with 2115 is the scalar formula's
        // shift by 16, so 16-bit lanes are enough.
        return _mm_add_epi16(x8, _mm_mulhi_epu16(_mm_sub_epi16(x8, x), fifth));
    };
    const __m128i red = expand5(_mm_srli_epi16(p, 11));
    const __m128i blue = expand5(_mm_and_si128(p, low5));
    // The upper three green bits are reached directly with a shift by 8. Their product is at most
    // 7 * 2072 = 14504, which fits in 16 bits, so the low half of the multiplication loses
    // nothing.
    const __m128i green = _mm_add_epi16(
        _mm_slli_epi16(_mm_and_si128(_mm_srli_epi16(p, 5), low3), 2),
        _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(p, 8), low3), greenHigh), 6));
    // Each pixel is built as two 16-bit halves, green over blue and alpha over red. Interleaving
    // them with the green and blue half first gives whole 32-bit pixels in little-endian order.
    const __m128i greenBlue = _mm_or_si128(_mm_slli_epi16(green, 8), blue);
    const __m128i alphaRed = _mm_or_si128(alpha, red);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target), _mm_unpacklo_epi16(greenBlue, alphaRed));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 4),
                     _mm_unpackhi_epi16(greenBlue, alphaRed));
}

#if defined(MAPEDIT_HAS_AVX2_PATH)
// x * 255 / 31 rounded down, for sixteen 5-bit values.
__attribute__((target("avx2"))) inline __m256i Expand5Avx2(__m256i x, __m256i fifth) {
    // The same steps as expand5 in the SSE2 version; both must change together, or a row's pixels
    // would depend on which path made them.
    const __m256i x8 = _mm256_slli_epi16(x, 3);
    return _mm256_add_epi16(x8, _mm256_mulhi_epu16(_mm256_sub_epi16(x8, x), fifth));
}

// Sixteen pixels by the same formula, for processors with AVX2 (the build itself assumes only
// SSE2): a row of the map view costs about half as many instructions.
__attribute__((target("avx2"))) int ConvertRowByXrgbFormulaAvx2(const std::uint16_t* source,
                                                                std::uint32_t* target, int width) {
    const __m256i low5 = _mm256_set1_epi16(31);
    const __m256i low3 = _mm256_set1_epi16(7);
    const __m256i fifth = _mm256_set1_epi16(2115);
    const __m256i greenHigh = _mm256_set1_epi16(2072);
    const __m256i alpha = _mm256_set1_epi16(static_cast<short>(0xFF00));
    int x = 0;
    // Stops before a block that would read or write past width.
    for (; x + 16 <= width; x += 16) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + x));
        const __m256i red = Expand5Avx2(_mm256_srli_epi16(p, 11), fifth);
        const __m256i blue = Expand5Avx2(_mm256_and_si256(p, low5), fifth);
        const __m256i green = _mm256_add_epi16(
            _mm256_slli_epi16(_mm256_and_si256(_mm256_srli_epi16(p, 5), low3), 2),
            _mm256_srli_epi16(
                _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi16(p, 8), low3), greenHigh), 6));
        const __m256i greenBlue = _mm256_or_si256(_mm256_slli_epi16(green, 8), blue);
        const __m256i alphaRed = _mm256_or_si256(alpha, red);
        // The unpacks work within each 128-bit half: pixels 0-3 and 8-11 come out of the low
        // one, 4-7 and 12-15 out of the high one.
        const __m256i low = _mm256_unpacklo_epi16(greenBlue, alphaRed);
        const __m256i high = _mm256_unpackhi_epi16(greenBlue, alphaRed);
        // 0x20 joins the lower halves of both registers, pixels 0-7, and 0x31 the upper halves,
        // pixels 8-15, which puts the pixels back in order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + x),
                            _mm256_permute2x128_si256(low, high, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + x + 8),
                            _mm256_permute2x128_si256(low, high, 0x31));
    }
    // The count of pixels written, a multiple of 16, from which the caller goes on.
    return x;
}

#endif

// Works in falling block sizes, each loop going on where the last stopped. A width of 43 is done
// as 32 pixels with AVX2, 8 with SSE2 and 3 one by one; without AVX2 it is 40 and 3.
void ConvertRowByXrgbFormula(const std::uint16_t* source, std::uint32_t* target, int width) {
    int x = 0;
#if defined(MAPEDIT_HAS_AVX2_PATH)
    // The test must come before the call, since a processor without AVX2 can't run that function's
    // instructions.
    if (HasAvx2()) {
        x = ConvertRowByXrgbFormulaAvx2(source, target, width);
    }
#endif
    for (; x + 8 <= width; x += 8) {
        StoreXrgbByFormula(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x)),
                           target + x);
    }
    for (; x < width; ++x) {
        target[x] = XrgbFormula(source[x]);
    }
}
#endif

constexpr int Group = TFrameConverter::GroupPixels;

// Whether the group of pixels at a differs from the one at b.
inline bool GroupDiffers(const std::uint16_t* a, const std::uint16_t* b) {
#if defined(__SSE2__)
    static_assert(Group == 16, "a group is compared as two SSE2 registers");
    const auto equal = [&](int i) {
        return _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)),
                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)));
    };
    // Equal lanes become all ones, and the AND keeps a lane only if it is equal in both halves of
    // the group. The mask has one bit for each of the 16 bytes, so anything but 0xFFFF means a
    // difference.
    return _mm_movemask_epi8(_mm_and_si128(equal(0), equal(8))) != 0xFFFF;
#else
    return std::memcmp(a, b, Group * sizeof(std::uint16_t)) != 0;
#endif
}

// Adds row y to the runs of changed rows, which are built top to bottom.
void AddChangedRow(std::vector<TRowBand>& changed, int y) {
    // Rows 3, 4 and 7 give the runs 3-4 and 7-7. Only the last run is looked at, so rows must be
    // added in rising order.
    if (!changed.empty() && changed.back().Last == y - 1) {
        changed.back().Last = y;
    } else {
        changed.push_back({y, y});
    }
}

} // namespace

void TFrameConverter::SetTable(std::vector<std::uint32_t> table, int bytesPerPixel) {
    // The key is renewed before the table is checked, so a refused table changes it as well.
    m_formatKey = NewUniqueKey();
    // All state is reset first, so that the early return below leaves Ready() false and no old
    // table in use.
    m_bytesPerPixel = 0;
    m_xrgbFormula = false;
    m_table16.clear();
    m_table32.clear();
    if (table.size() != TableSize) {
        return;
    }
    if (bytesPerPixel == 4) {
        m_table32 = std::move(table);
        m_bytesPerPixel = 4;
        // One differing entry rules the formula out, and the loop ends there. A table with 0 for
        // black, for example, fails at once, because the formula gives 0xFF000000.
        m_xrgbFormula = true;
        for (std::uint32_t value = 0; value < TableSize && m_xrgbFormula; ++value) {
            m_xrgbFormula = m_table32[value] == XrgbFormula(value);
        }
    } else if (bytesPerPixel == 2) {
        // Keeps the low 16 bits of each entry.
        m_table16.assign(table.begin(), table.end());
        m_bytesPerPixel = 2;
    }
}

void TFrameConverter::ConvertRow(const std::uint16_t* source, std::uint32_t* out, int width) const {
    // Without a 32-bit table there are no pixels of this size to give, so the row is filled with
    // zeros.
    if (m_bytesPerPixel != 4) {
        std::fill(out, out + width, 0U);
        return;
    }
    // At scale 1 PutRow never uses the pitch, so 0 will do.
    PutRow(m_table32, source, reinterpret_cast<std::uint8_t*>(out), width, 1, 0);
}

bool TFrameConverter::CanConvert(const TViewport& viewport, int bufferWidth, int bufferHeight) {
    // Rules out a division by zero below and makes the scale at least 1.
    if (bufferWidth <= 0 || bufferHeight <= 0 || viewport.Width < bufferWidth ||
        viewport.Left < 0 || viewport.Top < 0) {
        return false;
    }
    // The division rounds down, so the products show whether the scale is whole. For a 1024 x 768
    // buffer, 2048 x 1536 passes with scale 2, while a width of 1536 gives scale 1 and fails.
    const int scale = viewport.Width / bufferWidth;
    return viewport.Width == bufferWidth * scale && viewport.Height == bufferHeight * scale;
}

void TFrameConverter::Convert(const std::uint16_t* frame, int bufferWidth, int bufferHeight,
                              const TViewport& viewport, void* target, int pitch) const {
    if (!Ready() || !CanConvert(viewport, bufferWidth, bufferHeight)) {
        return;
    }
    if (m_bytesPerPixel == 4) {
        ConvertAs(m_table32, frame, bufferWidth, bufferHeight, viewport, target, pitch);
    } else {
        ConvertAs(m_table16, frame, bufferWidth, bufferHeight, viewport, target, pitch);
    }
}

void TFrameConverter::ConvertChanged(const std::uint16_t* frame, std::uint16_t* previous,
                                     int bufferWidth, int bufferHeight, const TViewport& viewport,
                                     void* target, int pitch,
                                     std::vector<TRowBand>& changed) const {
    // A null rowsKnown means that previous holds all rows, so the caller must have filled it with
    // what the target shows.
    ConvertChanged(frame, previous, nullptr, TFrameHints{}, bufferWidth, bufferHeight, viewport,
                   target, pitch, changed);
}

void TFrameConverter::ConvertChanged(const std::uint16_t* frame, std::uint16_t* previous,
                                     std::uint8_t* rowsKnown, const TFrameHints& hints,
                                     int bufferWidth, int bufferHeight, const TViewport& viewport,
                                     void* target, int pitch,
                                     std::vector<TRowBand>& changed) const {
    changed.clear();
    if (!Ready() || !CanConvert(viewport, bufferWidth, bufferHeight)) {
        return;
    }
    // With every row known, every row is compared.
    const TFrameHints& used = rowsKnown ? hints : TFrameHints{};
    if (m_bytesPerPixel == 4) {
        ConvertChangedAs(m_table32, frame, previous, rowsKnown, used, bufferWidth, bufferHeight,
                         viewport, target, pitch, changed);
    } else {
        ConvertChangedAs(m_table16, frame, previous, rowsKnown, used, bufferWidth, bufferHeight,
                         viewport, target, pitch, changed);
    }
}

template <typename TPixel>
void TFrameConverter::ConvertAs(const std::vector<TPixel>& table, const std::uint16_t* frame,
                                int bufferWidth, int bufferHeight, const TViewport& viewport,
                                void* target, int pitch) const {
    const int scale = viewport.Width / bufferWidth;
    // The viewport's top left corner in bytes: pitch steps over rows and may be larger than the
    // pixels of one. The offsets are widened before multiplying, so that they are not computed in
    // int.
    auto* firstRow = static_cast<std::uint8_t*>(target) +
                     static_cast<std::ptrdiff_t>(viewport.Top) * pitch +
                     static_cast<std::ptrdiff_t>(viewport.Left) * sizeof(TPixel);
    for (int y = 0; y < bufferHeight; ++y) {
        // Buffer row y starts at viewport row y * scale, and PutRow fills the scale rows from
        // there.
        PutRow(table, frame + static_cast<std::ptrdiff_t>(y) * bufferWidth,
               firstRow + static_cast<std::ptrdiff_t>(y) * scale * pitch, bufferWidth, scale,
               pitch);
    }
}

template <typename TPixel>
void TFrameConverter::PutRow(const std::vector<TPixel>& table, const std::uint16_t* source,
                             std::uint8_t* rowStart, int width, int scale, int pitch) const {
    const TPixel* lookup = table.data();
    auto* out = reinterpret_cast<TPixel*>(rowStart);
    if (scale == 1) {
#if defined(__SSE2__)
        // Decided at compile time, because the formula writes 32-bit pixels and the call would not
        // compile for 16-bit ones.
        if constexpr (sizeof(TPixel) == 4) {
            if (m_xrgbFormula) {
                ConvertRowByXrgbFormula(source, out, width);
                return;
            }
        }
#endif
        for (int x = 0; x < width; ++x) {
            out[x] = lookup[source[x]];
        }
        return;
    }
    // At scale 3 the pixels A B become AAABBB.
    for (int x = 0; x < width; ++x) {
        const TPixel pixel = lookup[source[x]];
        for (int i = 0; i < scale; ++i) {
            *out++ = pixel;
        }
    }
    // The other rows of the square are copies of the first.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * scale * sizeof(TPixel);
    for (int i = 1; i < scale; ++i) {
        std::memcpy(rowStart + static_cast<std::ptrdiff_t>(i) * pitch, rowStart, rowBytes);
    }
}

template <typename TPixel>
void TFrameConverter::ConvertChangedAs(const std::vector<TPixel>& table, const std::uint16_t* frame,
                                       std::uint16_t* previous, std::uint8_t* rowsKnown,
                                       const TFrameHints& hints, int bufferWidth, int bufferHeight,
                                       const TViewport& viewport, void* target, int pitch,
                                       std::vector<TRowBand>& changed) const {
    // The band 0 to -1 ends before it begins and so holds no row; the loop below then needs no
    // separate case for a missing hint.
    const TRowBand redrawn = hints.Redrawn.value_or(TRowBand{0, -1});
    const TRowSource* redrawnRows = hints.Redrawn ? hints.RedrawnRows : nullptr;
    const TRowBand same = hints.SameKey != 0 ? hints.Same : TRowBand{0, -1};
    const int scale = viewport.Width / bufferWidth;
    // A row made by redrawnRows is made here, where the conversion reads it at once.
    std::vector<std::uint16_t> made(redrawnRows ? static_cast<std::size_t>(bufferWidth) : 0);
    auto* firstRow = static_cast<std::uint8_t*>(target) +
                     static_cast<std::ptrdiff_t>(viewport.Top) * pitch +
                     static_cast<std::ptrdiff_t>(viewport.Left) * sizeof(TPixel);
#if defined(__SSE2__)
    // Whether a changed group can be stored straight from the formula, giving the same pixels as a
    // lookup.
    const bool computed = sizeof(TPixel) == 4 && m_xrgbFormula && scale == 1;
#endif
    // Puts in the pixels from..to-1 of a row, each repeated to a square of the scale.
    const auto put = [&](const std::uint16_t* source, std::uint8_t* rowStart, int from, int to) {
        PutRow(table, source + from,
               rowStart + static_cast<std::ptrdiff_t>(from) * scale * sizeof(TPixel), to - from,
               scale, pitch);
    };
    // The part of a row that divides into whole groups: a width of 1030 gives 1024, and the last 6
    // pixels are compared singly.
    const int groups = bufferWidth / Group * Group;
    // A row is compared a stretch of 64 groups at a time into a mask, and then the groups of the
    // mask are put in one after the other: the loops then branch the same way whatever the
    // picture, where testing each group as it is compared would guess wrong at every edge of
    // a change.
    constexpr int Stretch = 64 * Group;
    // A row takes the first case that fits: redrawn, same, not known, compared. Redrawn has to
    // come first, or a row in both bands could be skipped with old pixels on the target.
    for (int y = 0; y < bufferHeight; ++y) {
        const std::ptrdiff_t rowOffset = static_cast<std::ptrdiff_t>(y) * bufferWidth;
        const std::uint16_t* source = frame + rowOffset;
        std::uint16_t* before = previous + rowOffset;
        std::uint8_t* rowStart = firstRow + static_cast<std::ptrdiff_t>(y) * scale * pitch;
        if (redrawn.Contains(y)) {
            bool madeAs = false;
            if constexpr (sizeof(TPixel) == 4) {
                // The row source may write straight into the target, but only where one buffer
                // pixel is one 32-bit window pixel. If it declines, the row is made in a buffer or
                // taken from frame, then converted.
                madeAs = redrawnRows && scale == 1 &&
                         redrawnRows->RowAs(y, *this, reinterpret_cast<std::uint32_t*>(rowStart));
            }
            if (!madeAs) {
                const bool isMade = redrawnRows && redrawnRows->Row(y, made.data());
                PutRow(table, isMade ? made.data() : source, rowStart, bufferWidth, scale, pitch);
            }
            // The target now shows pixels that previous does not hold. Clearing the flag makes the
            // next frame without this hint put the row in whole instead of comparing it with old
            // data.
            rowsKnown[y] = 0;
            AddChangedRow(changed, y);
            continue;
        }
        // The flag matters even for an unchanged row: after a redrawn frame the target still shows
        // that frame's pixels, so the row must be put back once before it can be skipped.
        if (same.Contains(y) && rowsKnown[y] != 0) {
            continue;
        }
        if (rowsKnown && rowsKnown[y] == 0) {
            PutRow(table, source, rowStart, bufferWidth, scale, pitch);
            // The copy, the target and the flag change together, since a flag of 1 promises that
            // previous holds what the target shows.
            std::memcpy(before, source, static_cast<std::size_t>(bufferWidth) * sizeof(*source));
            rowsKnown[y] = 1;
            AddChangedRow(changed, y);
            continue;
        }
        bool rowChanged = false;
        for (int start = 0; start < groups; start += Stretch) {
            // The last stretch may be shorter: a width of 1536 has one of 64 groups and one of 32.
            const int end = std::min(start + Stretch, groups);
            std::uint64_t differ = 0;
            for (int x = start, bit = 0; x < end; x += Group, ++bit) {
                // Bit n stands for the stretch's group n. The cast comes before the shift because
                // n goes up to 63, too far for an int.
                differ |= static_cast<std::uint64_t>(GroupDiffers(source + x, before + x)) << bit;
            }
            rowChanged = rowChanged || differ != 0;
            // Each round takes the lowest set bit and then clears it. In the first stretch a mask
            // of binary 10100 gives groups 2 and 4, at pixels 32 and 64.
            for (; differ != 0; differ &= differ - 1) {
                const int x = start + std::countr_zero(differ) * Group;
                std::memcpy(before + x, source + x, Group * sizeof(std::uint16_t));
#if defined(__SSE2__)
                if (computed) {
                    // A group is sixteen pixels, so two stores of eight fill it.
                    for (int i = x; i < x + Group; i += 8) {
                        StoreXrgbByFormula(
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i)),
                            reinterpret_cast<std::uint32_t*>(rowStart) + i);
                    }
                    continue;
                }
#endif
                put(source, rowStart, x, x + Group);
            }
        }
        // These are fewer than a group, and comparing a whole one here would read past the row's
        // end.
        for (int x = groups; x < bufferWidth; ++x) {
            if (source[x] != before[x]) {
                rowChanged = true;
                before[x] = source[x];
                put(source, rowStart, x, x + 1);
            }
        }
        if (rowChanged) {
            AddChangedRow(changed, y);
        }
    }
}

const std::uint16_t* WholeFrame(const std::uint16_t* frame, int bufferWidth, int bufferHeight,
                                const TFrameHints& hints, std::vector<std::uint16_t>& whole) {
    const TRowSource* rows = hints.RedrawnRows;
    // Nothing is left out of frame, so it is returned without a copy and whole stays as it was.
    if (!hints.Redrawn || !rows) {
        return frame;
    }
    const TRowBand band = *hints.Redrawn;
    // The copy comes before the rows are made, so that they replace what frame had in their place.
    // The result points into whole and lasts until that vector is changed or destroyed.
    whole.assign(frame, frame + static_cast<std::ptrdiff_t>(bufferWidth) * bufferHeight);
    // The band is cut to the buffer, so no row is written outside the copy.
    for (int y = std::max(band.First, 0); y <= std::min(band.Last, bufferHeight - 1); ++y) {
        rows->Row(y, whole.data() + static_cast<std::ptrdiff_t>(y) * bufferWidth);
    }
    return whole.data();
}

void MergeRowBands(std::vector<TRowBand>& bands, int minGap, int maxBands) {
    // Joins in place: kept never runs ahead of the band being read, so no unread band is
    // overwritten.
    std::size_t kept = 0;
    for (const TRowBand& band : bands) {
        // Counts the rows strictly between two bands: 0-3 and 6-8 have 2, so they are joined for a
        // minGap of 3 but not of 2.
        if (kept > 0 && band.First - bands[kept - 1].Last - 1 < minGap) {
            bands[kept - 1].Last = band.Last;
        } else {
            bands[kept++] = band;
        }
    }
    bands.resize(kept);
    // One more than the rows between, which makes no difference when gaps are compared with each
    // other.
    const auto gap = [&](std::size_t i) { return bands[i].First - bands[i - 1].Last; };
    // A maxBands below 1 counts as 1. At least two bands are therefore left inside the loop, and
    // index 1 exists.
    while (bands.size() > static_cast<std::size_t>(std::max(maxBands, 1))) {
        std::size_t closest = 1;
        for (std::size_t i = 2; i < bands.size(); ++i) {
            // Of equal gaps the topmost is taken. With 0-1, 5-6, 8-9 and a limit of 2, the gaps
            // are 4 and 2, so the result is 0-1 and 5-9.
            if (gap(i) < gap(closest)) {
                closest = i;
            }
        }
        // The upper band takes over the lower one's end before that one is erased; the rows
        // between them become part of the band.
        bands[closest - 1].Last = bands[closest].Last;
        bands.erase(bands.begin() + static_cast<std::ptrdiff_t>(closest));
    }
}

} // namespace mapedit
