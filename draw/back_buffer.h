#pragma once
#include <cstddef>
#include <cstdint>

namespace mapedit {

constexpr int ScreenWidth = 1024;
constexpr int ScreenHeight = 768;

// A colour as the pictures store it: red in the lowest byte, then green, then blue.
using TColor = std::uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clNavy = 0x800000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clYellow = 0x00FFFF;

constexpr TColor RGB(int r, int g, int b) {
    return static_cast<TColor>(r) | (static_cast<TColor>(g) << 8) | (static_cast<TColor>(b) << 16);
}

// The display format of a 16-bit screen: 5 bits red, 6 green, 5 blue, by truncation.
constexpr std::uint16_t ToRgb565(int r, int g, int b) {
    return static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
constexpr std::uint16_t ToRgb565(TColor c) {
    return ToRgb565(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                    static_cast<int>((c >> 16) & 0xFF));
}

// A rectangle of RGB565 pixels somewhere in memory, `Stride` pixels from one row to the next:
// the screen, one map cell, a row of a picture being written. Drawing into a view is clipped to
// it.
struct TPixelView {
    std::uint16_t* Pixels = nullptr;
    int Width = 0;
    int Height = 0;
    std::ptrdiff_t Stride = 0;
    std::uint16_t* Row(int y) const { return Pixels + y * Stride; }
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// The editor's 1024 x 768 back buffer of RGB565 pixels; every frame is drawn here and then
// presented. A new buffer is black. Its memory is taken from the system as pages that read as
// zero and become the buffer's own only when first written, so a buffer costs nothing until it
// is drawn on (each page written the first time costs a fault, and the editor keeps four
// buffers of which the first frame draws one).
class TBackBuffer {
public:
    static constexpr std::size_t PixelCount = static_cast<std::size_t>(ScreenWidth) * ScreenHeight;

    TBackBuffer();
    TBackBuffer(const TBackBuffer& other);
    TBackBuffer& operator=(const TBackBuffer& other);
    // A moved-from buffer may only be destroyed or assigned to.
    TBackBuffer(TBackBuffer&& other) noexcept;
    TBackBuffer& operator=(TBackBuffer&& other) noexcept;
    ~TBackBuffer();

    void Fill(std::uint16_t pixel);
    // Fills a rectangle, clipped to the buffer.
    void FillRect(const TRect& rect, std::uint16_t pixel);

    std::uint16_t At(int x, int y) const { return m_pixels[Index(x, y)]; }
    std::uint16_t& At(int x, int y) { return m_pixels[Index(x, y)]; }
    std::uint16_t* Row(int y) { return m_pixels + Index(0, y); }
    const std::uint16_t* Row(int y) const { return m_pixels + Index(0, y); }
    const std::uint16_t* Data() const { return m_pixels; }
    TPixelView View() { return {m_pixels, ScreenWidth, ScreenHeight, ScreenWidth}; }

private:
    static std::size_t Index(int x, int y) {
        return static_cast<std::size_t>(y) * ScreenWidth + static_cast<std::size_t>(x);
    }
    std::uint16_t* m_pixels;
};

} // namespace mapedit
