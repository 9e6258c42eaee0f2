#pragma once
#include "draw/back_buffer.h"

#include <cstdint>
#include <vector>

namespace mapedit {

// Pixels kept from an earlier frame over the top rows of the screen, with a mask of the ones that
// were drawn: a frame's rows are then made in one pass from whatever lies under them and these,
// instead of drawing every sprite again.
class TKeptPixels {
public:
    // How a kept row is made: mixed, every pixel kept, or every pixel from underneath.
    enum class TRowKind : std::uint8_t { Mixed, Kept, Under };

    explicit TKeptPixels(int rows);

    int Rows() const { return m_rows; }

    // Learns the kept pixels from the same drawing made over two backgrounds: `overBlack` was
    // filled with 0 before it, `overWhite` with 0xFFFF. A pixel that ends equal in both was drawn.
    void Learn(const TBackBuffer& overBlack, const TBackBuffer& overWhite);

    // Writes row y of a frame: the kept pixels where they were drawn, `under` (ScreenWidth
    // pixels) elsewhere.
    void ComposeRow(int y, const std::uint16_t* under, std::uint16_t* out) const;

    TRowKind RowKind(int y) const { return m_kinds[static_cast<std::size_t>(y)]; }

private:
    int m_rows;
    std::vector<std::uint16_t> m_pixels; // 0 where nothing was drawn
    std::vector<std::uint8_t> m_mask;    // 0xFF where drawn, 0 elsewhere
    std::vector<TRowKind> m_kinds;
};

} // namespace mapedit
