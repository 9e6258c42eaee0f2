/*
 * Fills the frame's 16-bit pixels, whole or in a rectangle clipped to the screen.
 */
#include "sprites/back_buffer.h"

#include <algorithm>
#include <cstring>

namespace mapedit {

void TBackBuffer::Fill(std::uint16_t pixel) {
    // memset repeats a single byte, so it serves only pixels with two equal bytes: 0xFFFF
    // qualifies, 0xF800 does not.
    if ((pixel & 0xFF) == (pixel >> 8)) {
        std::memset(m_pixels.data(), pixel & 0xFF, m_pixels.size() * sizeof(std::uint16_t));
    } else {
        std::fill(m_pixels.begin(), m_pixels.end(), pixel);
    }
}

void TBackBuffer::FillRect(const TRect& rect, std::uint16_t pixel) {
    const int left = std::max(rect.Left, 0);
    const int right = std::min(rect.Right, ScreenWidth);
    const int top = std::max(rect.Top, 0);
    const int bottom = std::min(rect.Bottom, ScreenHeight);
    // Turned-round columns would give std::fill a bad range; turned-round rows merely run the loop
    // zero times.
    if (left >= right) {
        return;
    }
    for (int y = top; y < bottom; ++y) {
        std::fill(Row(y) + left, Row(y) + right, pixel);
    }
}

} // namespace mapedit
