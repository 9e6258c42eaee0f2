#pragma once

// Where the 1024 x 768 back buffer sits in a window of any size, and how a window position maps
// back to buffer pixels. Pure arithmetic, kept apart from SDL so it can be tested.

namespace mapedit {

struct TViewport {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// The largest whole-number scale that fits; when even 1:1 does not fit, the largest rectangle
// of the buffer's aspect. Centred, the rest letterboxed.
TViewport FitBuffer(int windowWidth, int windowHeight, int bufferWidth, int bufferHeight);

// A window position in buffer pixels; positions in the bars fall outside 0..buffer size.
void WindowToBuffer(const TViewport& viewport, int bufferWidth, int bufferHeight, int windowX,
                    int windowY, int& bufferX, int& bufferY);

} // namespace mapedit
