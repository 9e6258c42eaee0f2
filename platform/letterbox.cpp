/*
 * Fits the buffer into the window as a centred rectangle, then maps window positions back through
 * that same rectangle.
 */
#include "platform/letterbox.h"

#include <algorithm>
#include <cmath>

namespace mapedit {

TViewport FitBuffer(int windowWidth, int windowHeight, int bufferWidth, int bufferHeight) {
    TViewport v;
    if (windowWidth <= 0 || windowHeight <= 0) {
        return v;
    }
    // Integer division rounds down, so 0 means 1:1 does not fit; the buffer sizes must not be
    // zero.
    const int scale = std::min(windowWidth / bufferWidth, windowHeight / bufferHeight);
    if (scale >= 1) {
        v.Width = bufferWidth * scale;
        v.Height = bufferHeight * scale;
    } else if (static_cast<long long>(windowWidth) * bufferHeight <=
               static_cast<long long>(windowHeight) * bufferWidth) {
        // Width is the tighter side: a window of 800 x 700 for 1024 x 768 gives height 600 and Top
        // 50.
        v.Width = windowWidth;
        v.Height =
            static_cast<int>(static_cast<long long>(windowWidth) * bufferHeight / bufferWidth);
    } else {
        v.Height = windowHeight;
        v.Width =
            static_cast<int>(static_cast<long long>(windowHeight) * bufferWidth / bufferHeight);
    }
    v.Left = (windowWidth - v.Width) / 2;
    v.Top = (windowHeight - v.Height) / 2;
    return v;
}

void WindowToBuffer(const TViewport& v, int bufferWidth, int bufferHeight, int windowX, int windowY,
                    int& bufferX, int& bufferY) {
    if (v.Width <= 0 || v.Height <= 0) {
        bufferX = -1;
        bufferY = -1;
        return;
    }
    // Floor keeps the bars outside: at scale 2, one pixel left of the picture gives -0.5, which a
    // plain cast would turn into column 0.
    bufferX = static_cast<int>(std::floor(double(windowX - v.Left) * bufferWidth / v.Width));
    bufferY = static_cast<int>(std::floor(double(windowY - v.Top) * bufferHeight / v.Height));
}

} // namespace mapedit
