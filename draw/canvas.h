#pragma once
#include "draw/back_buffer.h"
#include "draw/text_mask.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mapedit {

// One string written to the back buffer, as the text output saw it.
struct TTextOut {
    int X;
    int Y;
    std::string Text;
    bool operator==(const TTextOut&) const = default;
};

// Text output on the back buffer: the small bitmap face of the status overlay, and coverage
// masks of the outline font blended in one colour. Writes can be logged for inspection.
class TCanvas {
public:
    explicit TCanvas(TBackBuffer& buffer) : m_buffer(buffer) {}

    TColor FontColor = clBlack;
    // When set, every TextOut is appended here as well as drawn.
    std::vector<TTextOut>* Log = nullptr;

    // Writes text in the overlay face with a clear background, top-left corner at (x, y).
    void TextOut(int x, int y, std::string_view text);
    // Blends a coverage mask in FontColor with its top-left corner at (x, y).
    void DrawMask(int x, int y, const TTextMask& mask);

private:
    TBackBuffer& m_buffer;
};

// Blends two RGB565 pixels: alpha 0 keeps `under`, 255 gives `over`.
std::uint16_t Blend565(std::uint16_t under, std::uint16_t over, int alpha);

} // namespace mapedit
