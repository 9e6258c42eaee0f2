#pragma once
#include "draw/back_buffer.h"
#include "draw/text_mask.h"
#include "platform/platform.h"

#include <vector>

namespace mapedit {

// The F1 help card: every key and mouse action, in Russian, on a dark card over the map view.
// The text is rendered once, when the card is first shown.
class THelpCard {
public:
    void Show(IPlatform& platform);
    void Hide() { m_visible = false; }
    bool Visible() const { return m_visible; }
    // Draws the card over the map view of `buffer`, which it dims.
    void Draw(TBackBuffer& buffer) const;

private:
    struct TLine {
        int Kind = 0; // THelpLineKind
        TTextMask Keys;
        TTextMask Action;
    };
    bool m_visible = false;
    std::vector<TLine> m_lines;
};

} // namespace mapedit
