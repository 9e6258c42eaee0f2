#pragma once
#include "draw/text_mask.h"
#include "platform/input_states.h"
#include "platform/row_band.h"

#include <cstdint>
#include <optional>
#include <string_view>

// What the editor needs of the machine it runs on, and nothing more. The SDL realisation lives
// beside this file; tests hand the editor a fake.

namespace mapedit {

// What happens between ticks, as the editor sees it.
enum class TEventKind {
    KeyDown,
    MouseMove,
    MouseDown,
    MouseUp,
    Quit,        // the window's close command
    FocusGained, // the editor became the active application
    FocusLost,
    Expose, // the window must be shown again
};
// Tab also stands for the game controller's Back (Select) button: both toggle the overview.
// Undo and Redo are commands rather than keys: Ctrl+Z, and Ctrl+Y or Ctrl+Shift+Z, on the
// keyboard (where the Z and Y keys are in the US layout, whatever the layout), X and Y on the
// game controller. They repeat while held. Pick (Q) makes the object in the cursor's cell the
// chosen one; Fill (F) fills the empty area around the cursor's cell with it. Neither counts with
// a Ctrl key held. Help (F1) shows the card of keys. Copy, Cut and Paste are Ctrl+C, Ctrl+X and
// Ctrl+V (where those keys are in the US layout); Delete is the Delete key.
enum class TKey {
    Other,
    Escape,
    Enter,
    Space,
    Tab,
    Undo,
    Redo,
    Pick,
    Fill,
    Help,
    Copy,
    Cut,
    Paste,
    Delete
};
enum class TMouseButton { Left, Right, Middle };

struct TEvent {
    TEventKind Kind = TEventKind::Expose;
    TKey Key = TKey::Other;
    TMouseButton Button = TMouseButton::Left;
    // Mouse position in back-buffer pixels; may lie outside the buffer (letterbox bars).
    int X = 0;
    int Y = 0;
    // The modifier keys held when a key or mouse button went down.
    bool Shift = false;
    bool Ctrl = false;
};

class IPlatform {
public:
    virtual ~IPlatform() = default;

    // A steady clock in milliseconds.
    virtual std::uint64_t NowMs() = 0;
    // Waits up to timeoutMs (-1: without limit) for the next event.
    virtual bool WaitEvent(TEvent& event, int timeoutMs) = 0;

    // False while the drawing surface cannot be drawn on (lost, or not yet set up).
    virtual bool SurfaceReady() = 0;
    // The states of the keyboard, as of the events WaitEvent took in last, and of the game
    // controller at this moment; nothing counts while the window lacks input focus.
    virtual TInputStates PollInputStates() = 0;
    // Drops the keys pressed and let go since the last poll, which the next poll would count as
    // held: they went to the menu, a box or the help card, not to the map.
    virtual void ForgetKeyTaps() = 0;
    // Shows the 1024 x 768 RGB565 frame, in step with the vertical blank, with what its maker
    // knows about it (the hints' row source is used before Present returns).
    virtual void Present(const std::uint16_t* pixels, const TFrameHints& hints) = 0;
    // One step of the system pointer's display counter: show raises it, hide lowers it; the
    // pointer is visible while the counter is 0 or more. Returns the new counter.
    virtual int ShowCursor(bool show) = 0;
    // The system pointer's shape: the hand over a menu button, the arrow elsewhere.
    virtual void SetHandPointer(bool hand) = 0;
    // The default beep.
    virtual void Beep() = 0;
    // Rasterises UTF-8 text in the menu face (a bold sans at 13 pixels).
    virtual TTextMask RenderText(std::string_view utf8) = 0;
};

} // namespace mapedit
