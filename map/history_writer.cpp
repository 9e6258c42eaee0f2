/*
 * Runs queued jobs and folder flushes on one thread, started at the first request. Callers record
 * work under m_mutex and signal m_changed; Run takes jobs first, in order, and flushes once the
 * queue is empty. Wait sleeps on the same condition variable, hence notify_all.
 */
#include "map/history_writer.h"

#include <utility>

namespace mapedit::detail {

THistoryWriter::~THistoryWriter() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void THistoryWriter::RequestFolderSync() {
    {
        std::lock_guard lock(m_mutex);
        m_pending = true;
        if (!Start()) {
            m_pending = false; // no thread: flush here instead
            SyncNow();
            return;
        }
    }
    m_changed.notify_all();
}

bool THistoryWriter::Post(std::function<void()> job) {
    {
        std::lock_guard lock(m_mutex);
        if (!Start()) {
            return false;
        }
        m_jobs.push_back(std::move(job));
    }
    m_changed.notify_all();
    return true;
}

void THistoryWriter::Wait() {
    std::unique_lock lock(m_mutex);
    // m_busy covers work already taken off the queue but still running.
    m_changed.wait(lock, [this] { return m_jobs.empty() && !m_pending && !m_busy; });
}

void THistoryWriter::AddFailure(std::string message) {
    std::lock_guard lock(m_mutex);
    m_failures.push_back(std::move(message));
}

std::vector<std::string> THistoryWriter::TakeFailures() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_failures, {});
}

bool THistoryWriter::Start() {
    if (m_thread.joinable()) {
        return true;
    }
    try {
        // The caller holds the mutex, so Run blocks until the request is recorded.
        m_thread = std::thread([this] { Run(); });
        return true;
    } catch (...) {
        return false;
    }
}

void THistoryWriter::Run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_jobs.empty() || m_pending || m_stop; });
        // Three queued jobs that each request a flush share one, after the third.
        if (!m_jobs.empty()) {
            std::function<void()> job = std::move(m_jobs.front());
            m_jobs.erase(m_jobs.begin());
            m_busy = true;
            lock.unlock();
            // Runs unlocked, since RequestFolderSync and AddFailure take the same mutex.
            job(); // asks for the folder's flush itself
            lock.lock();
            m_busy = false;
            m_changed.notify_all();
            continue;
        }
        if (!m_pending) {
            return; // stopped, with nothing left to do
        }
        // Cleared before flushing, so a request arriving meanwhile gets another flush.
        m_pending = false;
        m_busy = true;
        lock.unlock();
        SyncNow();
        lock.lock();
        m_busy = false;
        m_changed.notify_all();
    }
}

} // namespace mapedit::detail
