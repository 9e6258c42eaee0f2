#pragma once
#include "map/map_files.h"
#include "map/map_state.h"
#include "map/snapshot_record.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The history: copies of every map pair a save replaced and every unsaved map the editor threw
// away, plus one rolling autosave per working folder, kept in a folder of the user's state.
//
// A snapshot is one file: a short text record (time, reason, working folder, size, objects, the
// two files' lengths and a checksum), a blank line, then the bytes of "Map0.inf" and
// "Map0.nlr" as the game reads them. It is written under a temporary name, flushed with one
// fsync and only then linked under its own name, so a half-written snapshot never has a name a
// listing reads; the checksum catches what a disk does wrong anyway. The name begins with the
// snapshot's id, given under the folder's lock from a count that never goes back, so an id names
// one map for as long as it is kept. A snapshot that cannot be read back is listed as damaged,
// never passed over. The folder itself is flushed by a thread of the history's own a few
// milliseconds later, so the caller waits for one flush only; TakeSnapshotLater hands the whole
// writing to that thread.
//
// The record format of a snapshot is in snapshot_record.h, the background writer in
// history_writer.h; history.cpp is the store: writing, listing, reading back and pruning.
//
// Sections: where the history lives - results - the history - saving

namespace mapedit {

namespace detail {
class THistoryWriter;
}

// ---------------------------------------------------------------------------------------------
// Where the history lives

// $XDG_STATE_HOME/mapedit/history when XDG_STATE_HOME is an absolute path, otherwise
// $HOME/.local/state/mapedit/history (or the user database's home when HOME is no absolute
// path); a failure when there is no home at all. The values come in as arguments so tests need
// no environment; DefaultHistoryFolder() reads the process's own.
TResult<std::filesystem::path> HistoryFolderOf(const char* xdgStateHome, const char* home);
TResult<std::filesystem::path> DefaultHistoryFolder();
// Makes `folder` and its parents, the new ones private to the user (mode 0700).
TResult<void> MakePrivateFolder(const std::filesystem::path& folder);

// ---------------------------------------------------------------------------------------------
// Results

// What writing to the history did. A failure never stops the user's action: its reason is one
// line for standard error.
struct THistoryWrite {
    bool Stored = false; // false: there was nothing new to keep (or to remove)
};
inline constexpr THistoryWrite SnapshotKept{true};
inline constexpr THistoryWrite NothingNewToKeep{false};
using THistoryResult = TResult<THistoryWrite>;

// Every snapshot, newest first, damaged ones among them.
using TSnapshotList = TResult<std::vector<TSnapshotInfo>>;

// One snapshot read back.
struct TSnapshot {
    TSnapshotInfo Info;
    std::string Inf; // the two files' bytes as they were kept
    std::string Nlr;
    // The map, when the pair is one the editor can load (DecodeMapPair); otherwise why not.
    TResult<TMapData> Map;
};
using TSnapshotContents = TResult<TSnapshot>;

// ---------------------------------------------------------------------------------------------
// The history

class THistory {
public:
    using TClock = std::function<std::chrono::system_clock::time_point()>;
    static constexpr int MaxSnapshots = 200; // autosaves aside

    // `folder` is made (mode 0700) when the first snapshot is written. It is used only when it
    // is a folder (not a link) of the process's own user that no one else may write: anyone who
    // could put files there could hand the user a map of their choosing on the next restore.
    // The clock gives the time of each record; `io` is the file system's write and flush,
    // swapped for failing ones in tests.
    explicit THistory(std::filesystem::path folder, TClock clock = SystemClock,
                      const TFileIo& io = TFileIo::System());
    ~THistory(); // finishes the background writing first
    THistory(const THistory&) = delete;
    THistory& operator=(const THistory&) = delete;

    const std::filesystem::path& Folder() const { return m_folder; }

    // Keeps the map of `workingFolder` for `reason`. Not stored again when it equals the newest
    // snapshot of the same folder; an autosave replaces the folder's previous autosave.
    THistoryResult TakeSnapshot(TSnapshotReason reason, const std::filesystem::path& workingFolder,
                                TMapCodes map);
    // The same for a pair already in bytes (a pair read from disk, valid or not); `missing`
    // tells which file was not there (its bytes are then "").
    THistoryResult TakeSnapshotOfPair(TSnapshotReason reason,
                                      const std::filesystem::path& workingFolder,
                                      std::string_view inf, std::string_view nlr,
                                      TMissingFile missing = TMissingFile::None);
    // The same as TakeSnapshot, written by a thread of the history's own: the map is encoded now
    // (well under a millisecond for a full map) and the call returns before the disk is waited
    // for. Stored then only means handed over; a failure is collected for TakeFailures, and
    // Flush (or the destructor) waits for what is queued.
    THistoryResult TakeSnapshotLater(TSnapshotReason reason,
                                     const std::filesystem::path& workingFolder, TMapCodes map);
    // The one-line messages of background snapshots that failed since the last call.
    std::vector<std::string> TakeFailures();

    // Removes the autosave of `workingFolder`: its map has been saved.
    THistoryResult RemoveAutosave(const std::filesystem::path& workingFolder);

    // Every snapshot, autosaves and damaged ones included, newest first.
    TSnapshotList List() const;
    // The snapshot of that id.
    TSnapshotContents Read(std::uint64_t id) const;

    // Waits until every snapshot handed over so far is written and its name is on disk.
    void Flush();

    static std::chrono::system_clock::time_point SystemClock() {
        return std::chrono::system_clock::now();
    }

private:
    THistoryResult Store(TSnapshotReason reason, const std::filesystem::path& workingFolder,
                         std::string_view inf, std::string_view nlr, TMissingFile missing,
                         std::chrono::system_clock::time_point now);

    std::filesystem::path m_folder;
    TClock m_clock;
    TFileIo m_io;
    std::unique_ptr<detail::THistoryWriter> m_worker;
};

// ---------------------------------------------------------------------------------------------
// Saving

struct THistorySaveResult {
    TResult<void> Save;                        // what the user is told about the save
    THistoryResult History = NothingNewToKeep; // a failure is one line for standard error
};

// Saves the pair into `folder` as SaveMapPair does, after keeping the pair it replaces in the
// history ("overwritten") when its bytes differ from the new ones. A history that cannot be
// written never stops the save.
THistorySaveResult SaveMapWithHistory(const std::filesystem::path& folder, TMapCodes map,
                                      THistory& history, const TFileIo& io = TFileIo::System());

// The absolute form of a working folder as the history records it (symbolic links resolved
// where the folder still exists).
std::filesystem::path AbsoluteWorkingFolder(const std::filesystem::path& folder);

} // namespace mapedit
