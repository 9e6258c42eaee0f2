#pragma once
#include "draw/back_buffer.h"
#include "platform/row_band.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mapedit {

// Pixels kept from an earlier frame over the top rows of the screen, with a mask of the ones that
// were drawn: a frame's rows are then made in one pass from whatever lies under them and these,
// instead of drawing every sprite again.
//
// They are kept as pieces of rows of SegmentPixels pixels, each piece once however often it
// repeats. A map's objects stand in cells of that width, so a screenful holds a few thousand
// different pieces at most, and making a frame's rows reads a few hundred kilobytes, which stay
// near the processor, instead of two megabytes from memory.
class TKeptPixels {
public:
    static constexpr int SegmentPixels = 32;
    static constexpr int SegmentsPerRow = ScreenWidth / SegmentPixels;

    explicit TKeptPixels(int rows);
    TKeptPixels(const TKeptPixels&) = delete;
    TKeptPixels& operator=(const TKeptPixels&) = delete;

    int Rows() const { return m_rows; }

    // Learns the kept pixels from the same drawing made over two backgrounds: `overBlack` was
    // filled with 0 before it, `overWhite` with 0xFFFF. A pixel that ends equal in both was drawn.
    void Learn(const TBackBuffer& overBlack, const TBackBuffer& overWhite);

    // Writes row y of a frame: the kept pixels where they were drawn, `under` (ScreenWidth
    // pixels) elsewhere.
    void ComposeRow(int y, const std::uint16_t* under, std::uint16_t* out) const;

    // The same in a window's pixels, the row underneath being the pixels from `under` on of
    // `tiles`, a picture's rows repeated (which are converted once for a format and kept).
    void ComposeRowAs(int y, const TPixelFormat32& format,
                      const std::shared_ptr<const std::vector<std::uint16_t>>& tiles,
                      std::size_t under, std::uint32_t* out) const;

    // How many different pieces the last Learn found.
    std::size_t Pieces() const { return m_segments.size(); }

private:
    enum class TKind : std::uint8_t { Under, Kept, Mixed };
    struct TSegment {
        std::uint16_t Pixels[SegmentPixels]; // 0 where nothing was drawn
        std::uint8_t Mask[SegmentPixels];    // 0xFF where drawn, 0 elsewhere
        TKind Kind;
    };

    int m_rows;
    std::vector<TSegment> m_segments;
    std::vector<std::uint16_t> m_rowSegments; // SegmentsPerRow pieces a row
    // The pieces and the tiles underneath converted for one format, made when first asked for.
    struct TConverted {
        std::uint64_t FormatKey = 0;
        std::vector<std::uint32_t> Pieces; // SegmentPixels a piece
        std::shared_ptr<const std::vector<std::uint16_t>> Tiles;
        std::vector<std::uint32_t> TilesConverted;
    };
    mutable TConverted m_converted;
    // The pieces by their pixels and mask, while learning.
    std::unordered_map<std::string_view, std::uint16_t> m_index;
};

} // namespace mapedit
