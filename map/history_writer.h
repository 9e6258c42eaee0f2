#pragma once
#include "map/file_layer.h"

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mapedit::detail {

// The history's background writer. A snapshot's own bytes are flushed before it gets its name;
// the name itself is made durable by flushing the folder, which costs a second wait on the disk.
// A thread of its own does that, coalescing every request made while it was busy into one
// flush, and writes the snapshots handed to it with TakeSnapshotLater, in order. It finishes
// everything before it ends.
class THistoryWriter {
public:
    THistoryWriter(std::filesystem::path folder, const TFileIo& io)
        : m_folder(std::move(folder)), m_io(io) {}
    THistoryWriter(const THistoryWriter&) = delete;
    THistoryWriter& operator=(const THistoryWriter&) = delete;
    ~THistoryWriter(); // finishes what was handed over, then stops the thread

    // Asks for the history folder's flush, on the thread (or here when no thread can start).
    void RequestFolderSync();
    // Runs `job` on the thread; false when no thread can be started (the caller runs it).
    bool Post(std::function<void()> job);
    // Waits until every job and flush asked for so far is done.
    void Wait();

    void AddFailure(std::string message);
    std::vector<std::string> TakeFailures();

private:
    bool Start(); // called with the mutex held
    void SyncNow() { SyncFolder(m_folder, true, m_io); }
    void Run();

    std::filesystem::path m_folder;
    TFileIo m_io;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::function<void()>> m_jobs;
    std::vector<std::string> m_failures;
    bool m_pending = false;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace mapedit::detail
