#include "platform/frame_converter.h"

#include <cstddef>
#include <cstring>

namespace mapedit {

void TFrameConverter::SetTable(std::vector<std::uint32_t> table, int bytesPerPixel) {
    m_bytesPerPixel = 0;
    m_table16.clear();
    m_table32.clear();
    if (table.size() != TableSize) {
        return;
    }
    if (bytesPerPixel == 4) {
        m_table32 = std::move(table);
        m_bytesPerPixel = 4;
    } else if (bytesPerPixel == 2) {
        m_table16.assign(table.begin(), table.end());
        m_bytesPerPixel = 2;
    }
}

bool TFrameConverter::CanConvert(const TViewport& viewport, int bufferWidth, int bufferHeight) {
    if (bufferWidth <= 0 || bufferHeight <= 0 || viewport.Width < bufferWidth ||
        viewport.Left < 0 || viewport.Top < 0) {
        return false;
    }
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

template <typename TPixel>
void TFrameConverter::ConvertAs(const std::vector<TPixel>& table, const std::uint16_t* frame,
                                int bufferWidth, int bufferHeight, const TViewport& viewport,
                                void* target, int pitch) const {
    const int scale = viewport.Width / bufferWidth;
    const TPixel* lookup = table.data();
    auto* firstRow = static_cast<std::uint8_t*>(target) +
                     static_cast<std::ptrdiff_t>(viewport.Top) * pitch +
                     static_cast<std::ptrdiff_t>(viewport.Left) * sizeof(TPixel);
    const std::size_t rowBytes = static_cast<std::size_t>(viewport.Width) * sizeof(TPixel);
    for (int y = 0; y < bufferHeight; ++y) {
        const std::uint16_t* source = frame + static_cast<std::ptrdiff_t>(y) * bufferWidth;
        std::uint8_t* rowStart = firstRow + static_cast<std::ptrdiff_t>(y) * scale * pitch;
        auto* out = reinterpret_cast<TPixel*>(rowStart);
        if (scale == 1) {
            for (int x = 0; x < bufferWidth; ++x) {
                out[x] = lookup[source[x]];
            }
            continue;
        }
        for (int x = 0; x < bufferWidth; ++x) {
            const TPixel pixel = lookup[source[x]];
            for (int i = 0; i < scale; ++i) {
                *out++ = pixel;
            }
        }
        // The other rows of the square are copies of the first.
        for (int i = 1; i < scale; ++i) {
            std::memcpy(rowStart + static_cast<std::ptrdiff_t>(i) * pitch, rowStart, rowBytes);
        }
    }
}

} // namespace mapedit
