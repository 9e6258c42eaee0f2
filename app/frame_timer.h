#pragma once
#include <cstdint>

namespace mapedit {

// The 50 ms frame timer: a tick is due at the first opportunity Interval ms or more after the
// previous one, only while the timer is enabled and, with ActiveOnly, while the editor's window
// has input focus. It measures the tick rate once a second or so. Times are in milliseconds.
class TDXTimer {
public:
    int Interval = 50;
    bool ActiveOnly = true;
    int TicksPerSecond = 0;

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }

    // If a tick is due at `now`, records it and returns its lag count (the whole intervals since
    // the previous tick, at least 1); otherwise returns 0.
    int Poll(std::uint64_t now, bool active);
    // How long the event loop may wait for the next tick: 0 when one is due, -1 when none will
    // come until the timer is enabled or the window activated again.
    int MsUntilDue(std::uint64_t now, bool active) const;

private:
    bool Runs(bool active) const { return m_enabled && (active || !ActiveOnly); }

    bool m_enabled = false;
    bool m_started = false;
    bool m_wasRunning = false;
    std::int64_t m_lastTick = 0;
    std::int64_t m_measureStart = 0;
    int m_ticksCounted = 0;
};

} // namespace mapedit
