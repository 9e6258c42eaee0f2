/*
 * Prepares and paints the help card. Show turns the texts of HelpCardLines into masks and stores
 * them, so Draw needs no platform and only lays out what is stored. Painting runs from back to
 * front: dimmed map view, frame, card, then one row of text per stored line.
 */
#include "app/help_card.h"

#include "app/help_card_text.h"
#include "draw/canvas.h"
#include "map/map_geometry.h"

#include <algorithm>

namespace mapedit {

namespace {

constexpr int CardMargin = 24;    // from the map view's edges
constexpr int TextMargin = 20;    // inside the card
constexpr int LineHeight = 20;    // 13-pixel text with its leading
constexpr int ActionColumn = 300; // where the actions start, from the card's left
constexpr TColor CardColour = RGB(24, 28, 44);
constexpr TColor FrameColour = RGB(120, 150, 210);
constexpr TColor TitleColour = RGB(255, 230, 140);
constexpr TColor HeadingColour = RGB(150, 200, 255);
constexpr TColor KeysColour = RGB(255, 255, 255);
constexpr TColor ActionColour = RGB(210, 215, 225);

} // namespace

void THelpCard::Show(IPlatform& platform) {
    // The masks stay after Hide, so an empty list marks the first showing and later ones render
    // nothing.
    if (m_lines.empty()) {
        for (const THelpLine& line : HelpCardLines()) {
            m_lines.push_back({static_cast<int>(line.Kind), platform.RenderText(line.Keys),
                               platform.RenderText(line.Action)});
        }
    }
    m_visible = true;
}

void THelpCard::Draw(TBackBuffer& buffer) const {
    if (!m_visible) {
        return;
    }
    // The map view dimmed, so the card reads as lying over it.
    const std::uint16_t shade = ToRgb565(clBlack);
    // Each pixel is mixed from what the buffer already holds, so the scene must be drawn before
    // the card.
    for (int y = 0; y < MapViewHeight; ++y) {
        std::uint16_t* row = buffer.Row(y);
        for (int x = 0; x < ScreenWidth; ++x) {
            row[x] = Blend565(row[x], shade, 150);
        }
    }
    // With the 640-pixel view, 28 lines ask for 40 + 28 * 20 = 600 pixels and get the limit of 640
    // - 48 = 592, which only narrows the bottom margin. A 29th line would end at 20 + 29 * 20 =
    // 600, below the card.
    const int height = std::min(MapViewHeight - 2 * CardMargin,
                                2 * TextMargin + static_cast<int>(m_lines.size()) * LineHeight);
    const TRect card{CardMargin, (MapViewHeight - height) / 2, ScreenWidth - CardMargin,
                     (MapViewHeight - height) / 2 + height};
    buffer.FillRect({card.Left - 2, card.Top - 2, card.Right + 2, card.Bottom + 2},
                    ToRgb565(FrameColour));
    buffer.FillRect(card, ToRgb565(CardColour));

    TCanvas canvas(buffer);
    int y = card.Top + TextMargin;
    for (const TLine& line : m_lines) {
        const int x = card.Left + TextMargin;
        switch (static_cast<THelpLineKind>(line.Kind)) {
        case THelpLineKind::Title:
            canvas.FontColor = TitleColour;
            canvas.DrawMask((card.Left + card.Right - line.Keys.Width) / 2, y, line.Keys);
            break;
        case THelpLineKind::Heading:
            canvas.FontColor = HeadingColour;
            canvas.DrawMask(x, y, line.Keys);
            break;
        case THelpLineKind::Entry:
            canvas.FontColor = KeysColour;
            // The indent leaves 300 - 20 - 12 = 268 pixels for the keys before the actions start.
            canvas.DrawMask(x + 12, y, line.Keys);
            canvas.FontColor = ActionColour;
            canvas.DrawMask(card.Left + ActionColumn, y, line.Action);
            break;
        case THelpLineKind::Note:
            canvas.FontColor = ActionColour;
            canvas.DrawMask(x, y, line.Keys);
            break;
        }
        y += LineHeight;
    }
}

} // namespace mapedit
