/*
 * Lays the box out once, when it is shown, and paints it from the stored rectangles and text masks
 * at each draw. Show has to come first, since the mouse handlers test the OK rectangle it
 * computes. Hover and Press keep two separate flags that together give OK its sunken look, and
 * Release turns a press into a click.
 */
#include "app/error_box.h"

#include "app/menu_panel.h"

#include <algorithm>
#include <cmath>

namespace mapedit {

namespace {

constexpr int CaptionHeight = 20;
constexpr int IconSize = 32;
constexpr int Margin = 14;
constexpr int OkWidth = 75;
constexpr int OkHeight = 23;

// The error icon: a red disc with a white cross, drawn smooth at its edge.
void DrawErrorIcon(TBackBuffer& buffer, int left, int top) {
    // 15.5 for the 32 pixels numbered 0 to 31: the centre falls between two pixels, which keeps
    // the disc symmetrical.
    const double centre = (IconSize - 1) / 2.0;
    const std::uint16_t red = ToRgb565(RGB(200, 30, 30));
    const std::uint16_t white = ToRgb565(clWhite);
    for (int y = 0; y < IconSize; ++y) {
        for (int x = 0; x < IconSize; ++x) {
            const double dx = x - centre;
            const double dy = y - centre;
            const double distance = std::sqrt(dx * dx + dy * dy);
            // Full up to a distance of 14.5 and nothing from 15.5 on; at 15 it is 0.5, blended as
            // 127 of 255.
            const double coverage = std::clamp(15.5 - distance, 0.0, 1.0);
            if (coverage <= 0) {
                continue;
            }
            // The two offsets are nearly equal in size along both diagonals, so one test gives
            // both arms; the distance limit ends them inside the disc.
            const bool cross = std::abs(std::abs(dx) - std::abs(dy)) < 2.2 && distance < 9.5;
            std::uint16_t& pixel = buffer.At(left + x, top + y);
            pixel = Blend565(pixel, cross ? white : red, static_cast<int>(coverage * 255));
        }
    }
}

} // namespace

void TErrorBox::Show(std::string message, TTextMask text, TTextMask title, TTextMask ok) {
    m_visible = true;
    m_okPressed = false;
    m_okHot = false;
    m_message = std::move(message);
    m_text = std::move(text);
    m_title = std::move(title);
    m_okCaption = std::move(ok);
    const int bodyWidth = Margin + IconSize + Margin + m_text.Width + Margin * 2;
    // A text 200 wide gives 288; one 100 wide gives 188, raised to 240 unless the title needs
    // more.
    const int width = std::clamp(std::max(bodyWidth, m_title.Width + 60), 240, ScreenWidth - 40);
    const int height =
        CaptionHeight + Margin + std::max(IconSize, m_text.Height) + Margin + OkHeight + Margin;
    const int left = (ScreenWidth - width) / 2;
    const int top = (ScreenHeight - height) / 2;
    m_bounds = {left, top, left + width, top + height};
    const int okLeft = left + (width - OkWidth) / 2;
    const int okTop = m_bounds.Bottom - Margin - OkHeight;
    m_ok = {okLeft, okTop, okLeft + OkWidth, okTop + OkHeight};
}

void TErrorBox::Hover(int x, int y) {
    m_okHot = Contains(m_ok, x, y);
}

void TErrorBox::Press(int x, int y) {
    m_okPressed = Contains(m_ok, x, y);
}

bool TErrorBox::Release(int x, int y) {
    // A click needs both the press and the release on OK; the press is forgotten either way.
    const bool clicked = m_okPressed && Contains(m_ok, x, y);
    m_okPressed = false;
    return clicked;
}

void TErrorBox::Draw(TBackBuffer& buffer) const {
    if (!m_visible) {
        return;
    }
    const TRect& b = m_bounds;
    buffer.FillRect(b, ToRgb565(clBtnFace));
    buffer.FillRect({b.Left, b.Top, b.Right, b.Top + 1}, ToRgb565(clBtnFace));
    DrawBevel(buffer, b, false);
    DrawBevel(buffer, {b.Left + 1, b.Top + 1, b.Right - 1, b.Bottom - 1}, false);
    // Caption bar: navy fading to light blue, the title in white.
    const TRect caption{b.Left + 3, b.Top + 3, b.Right - 3, b.Top + 3 + CaptionHeight - 2};
    for (int x = caption.Left; x < caption.Right; ++x) {
        // Runs from 0 in the first column to 1 in the last; the lower limit of 1 prevents a
        // division by zero.
        const double t = double(x - caption.Left) / std::max(1, caption.Right - caption.Left - 1);
        const TColor colour = RGB(static_cast<int>(10 + t * 156), static_cast<int>(36 + t * 166),
                                  static_cast<int>(106 + t * 134));
        buffer.FillRect({x, caption.Top, x + 1, caption.Bottom}, ToRgb565(colour));
    }
    TCanvas canvas(buffer);
    canvas.FontColor = clWhite;
    canvas.DrawMask(caption.Left + 4,
                    caption.Top + (caption.Bottom - caption.Top - m_title.Height) / 2, m_title);
    const int bodyTop = b.Top + CaptionHeight + Margin;
    const int bodyHeight = std::max(IconSize, m_text.Height);
    // The lower of icon and text is centred against the taller: a text 16 high starts 8 below the
    // icon's top.
    DrawErrorIcon(buffer, b.Left + Margin, bodyTop + (bodyHeight - IconSize) / 2);
    canvas.FontColor = clBlack;
    canvas.DrawMask(b.Left + Margin + IconSize + Margin, bodyTop + (bodyHeight - m_text.Height) / 2,
                    m_text);
    // The OK button: the default button, with a dark outer frame.
    const TRect& ok = m_ok;
    buffer.FillRect({ok.Left - 1, ok.Top - 1, ok.Right + 1, ok.Bottom + 1}, ToRgb565(clBlack));
    buffer.FillRect(ok, ToRgb565(clBtnFace));
    DrawBevel(buffer, ok, m_okPressed && m_okHot);
    // The caption moves with the sunken bevel. Dragging off OK raises both again while the press
    // is still remembered, provided Hover is told of each move.
    const int shift = m_okPressed && m_okHot ? 1 : 0;
    canvas.DrawMask(ok.Left + (OkWidth - m_okCaption.Width) / 2 + shift,
                    ok.Top + (OkHeight - m_okCaption.Height) / 2 + shift, m_okCaption);
}

} // namespace mapedit
