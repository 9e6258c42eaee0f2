#pragma once
#include "draw/overlay_font.h"
#include "platform/platform.h"

#include <deque>
#include <utility>
#include <vector>

namespace mapedit {

// A platform without a display, for driving the editor in tests: the clock is set by hand,
// input states are held by the test, events come from a queue, and every presented frame,
// pointer call and beep is recorded.
class TFakePlatform final : public IPlatform {
public:
    std::uint64_t Now = 0;
    TInputStates Held = 0;
    // Keys pressed and let go since the last poll: the next poll counts them as held.
    TInputStates Tapped = 0;
    bool Ready = true;
    std::deque<TEvent> Events;

    int Presents = 0;
    // What the last Present was handed, valid until the form draws or shows again.
    const std::uint16_t* LastPixels = nullptr;
    TFrameHints LastHints;
    int Beeps = 0;
    int CursorCounter = 0;
    bool HandPointer = false;

    std::uint64_t NowMs() override { return Now; }
    bool WaitEvent(TEvent& event, int timeoutMs) override {
        if (Events.empty()) {
            if (timeoutMs > 0) {
                Now += static_cast<std::uint64_t>(timeoutMs);
            }
            return false;
        }
        event = Events.front();
        Events.pop_front();
        return true;
    }
    bool SurfaceReady() override { return Ready; }
    TInputStates PollInputStates() override { return Held | std::exchange(Tapped, 0); }
    void ForgetKeyTaps() override { Tapped = 0; }
    void Present(const std::uint16_t* pixels, const TFrameHints& hints) override {
        ++Presents;
        LastHints = hints;
        LastPixels = pixels;
    }
    int ShowCursor(bool show) override { return CursorCounter += show ? 1 : -1; }
    void SetHandPointer(bool hand) override { HandPointer = hand; }
    void Beep() override { ++Beeps; }
    // Text in the overlay's bitmap face, full coverage where it has ink.
    TTextMask RenderText(std::string_view utf8) override {
        TTextMask mask;
        mask.Width = OverlayTextWidth(utf8);
        mask.Height = OverlayGlyphHeight;
        mask.Alpha.assign(static_cast<std::size_t>(mask.Width) * mask.Height, 0);
        int penX = 0;
        for (const char c : utf8) {
            const std::uint8_t* rows = OverlayGlyph(c);
            const int first = OverlayGlyphFirstColumn(c);
            for (int y = 0; y < OverlayGlyphHeight; ++y) {
                for (int x = first; x < OverlayGlyphWidth; ++x) {
                    if ((rows[y] >> (4 - x)) & 1) {
                        mask.Alpha[static_cast<std::size_t>(y) * mask.Width +
                                   static_cast<std::size_t>(penX + x - first)] = 255;
                    }
                }
            }
            penX += OverlayCharAdvance(c);
        }
        return mask;
    }
};

} // namespace mapedit
