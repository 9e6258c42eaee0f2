#include "app/frame_timer.h"

#include <algorithm>

namespace mapedit {

int TDXTimer::Poll(std::uint64_t now, bool active) {
    if (!Runs(active)) {
        m_wasRunning = false;
        return 0;
    }
    if (!m_wasRunning) {
        // Starting, or resuming after the menu or a switch to another window: the rate is
        // measured afresh, so time spent paused does not count as slow ticks.
        m_wasRunning = true;
        m_measureStart = static_cast<std::int64_t>(now);
        // The tick that opens a measurement marks its start; only the ticks after it count.
        m_ticksCounted = -1;
        if (!m_started) {
            m_started = true;
            m_lastTick = static_cast<std::int64_t>(now) - Interval; // the first tick comes at once
        }
    }
    const std::int64_t elapsed = static_cast<std::int64_t>(now) - m_lastTick;
    if (elapsed < Interval) {
        return 0;
    }
    const int lag = static_cast<int>(std::max<std::int64_t>(1, elapsed / Interval));
    m_lastTick = static_cast<std::int64_t>(now);
    ++m_ticksCounted;
    const std::int64_t measured = static_cast<std::int64_t>(now) - m_measureStart;
    if (measured >= 1000) {
        TicksPerSecond = static_cast<int>((m_ticksCounted * 1000LL + measured / 2) / measured);
        m_ticksCounted = 0;
        m_measureStart = static_cast<std::int64_t>(now);
    }
    return lag;
}

int TDXTimer::MsUntilDue(std::uint64_t now, bool active) const {
    if (!Runs(active)) {
        return -1;
    }
    if (!m_wasRunning || !m_started) {
        return 0;
    }
    const std::int64_t due = m_lastTick + Interval;
    const std::int64_t current = static_cast<std::int64_t>(now);
    return current >= due ? 0 : static_cast<int>(due - current);
}

} // namespace mapedit
