/*
 * Drives the form until it closes: each pass looks at the stop flag and the autosave, then either
 * runs a due tick or sleeps until an event or the nearest deadline.
 */
#include "app/message_loop.h"

#include <algorithm>

namespace mapedit {

void RunMessageLoop(IPlatform& platform, TForm1& form,
                    const volatile std::sig_atomic_t* stopRequested) {
    // -1 waits without limit.
    const auto earliest = [](int a, int b) { return a < 0 ? b : b < 0 ? a : std::min(a, b); };
    while (!form.Closed()) {
        if (stopRequested && *stopRequested) {
            TEvent quit;
            quit.Kind = TEventKind::Quit;
            form.HandleEvent(quit);
            break;
        }
        form.CheckAutosave();
        const std::uint64_t now = platform.NowMs();
        if (const int lag = form.DXTimer.Poll(now, form.TickAllowed())) {
            form.DXTimerTimer(lag);
            // Let waiting events in before the next tick.
            TEvent event;
            // Closed is checked before each event, so none reaches a form that an earlier one
            // closed.
            while (!form.Closed() && platform.WaitEvent(event, 0)) {
                form.HandleEvent(event);
            }
            continue;
        }
        int wait =
            earliest(form.DXTimer.MsUntilDue(now, form.TickAllowed()), form.MsUntilAutosave(now));
        if (stopRequested) {
            // Setting the flag does not itself end the wait, so even an unlimited one (-1) becomes
            // 200 ms.
            wait = earliest(wait, 200);
        }
        TEvent event;
        if (platform.WaitEvent(event, wait)) {
            form.HandleEvent(event);
        }
    }
}

} // namespace mapedit
