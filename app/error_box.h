#pragma once
#include "draw/canvas.h"

#include <string>

namespace mapedit {

// The modal error box: the application's title as caption, an error icon, the message followed
// by a full stop, one OK button. Laid out around its text, centred on the screen.
class TErrorBox {
public:
    void Show(std::string message, TTextMask text, TTextMask title, TTextMask ok);
    void Hide() { m_visible = false; }
    bool Visible() const { return m_visible; }
    const std::string& Message() const { return m_message; }

    // Mouse handling while shown; Release reports a click on OK.
    void Hover(int x, int y);
    void Press(int x, int y);
    bool Release(int x, int y);

    TRect Bounds() const { return m_bounds; }
    TRect OkBounds() const { return m_ok; }
    void Draw(TBackBuffer& buffer) const;

private:
    bool m_visible = false;
    bool m_okPressed = false;
    bool m_okHot = false;
    std::string m_message;
    TTextMask m_text;
    TTextMask m_title;
    TTextMask m_okCaption;
    TRect m_bounds;
    TRect m_ok;
};

// Where a point lies relative to a rectangle (right and bottom edges excluded).
inline bool Contains(const TRect& r, int x, int y) {
    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

} // namespace mapedit
