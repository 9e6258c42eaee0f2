#include "map/history.h"

#include "map/history_writer.h"
#include "map/printable_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>
#ifndef _WIN32
#include <pwd.h>
#endif

// The history's store: where it lives, writing a snapshot under its id, listing, reading back,
// pruning. The record format is snapshot_record.cpp's, the background writer
// history_writer.cpp's.
//
// Sections: where the history lives - names in the folder - files and the folder - the history -
// saving

namespace mapedit {

namespace {

using namespace detail;

constexpr std::string_view TempPrefix = ".tmp-";
// The highest id given, so that the id of a map that was removed (an autosave removed on a save)
// is never given to another; its lock is the history's lock.
constexpr std::string_view LastIdFile = "last-id";

std::string SystemError(int error) {
    return std::strerror(error);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Where the history lives

TResult<std::filesystem::path> HistoryFolderOf(const char* xdgStateHome, const char* home) {
    // Relative values are ignored, as the XDG rules ask: a relative state folder would put the
    // history wherever the editor happens to be started.
    const std::filesystem::path tail = std::filesystem::path("mapedit") / "history";
    if (xdgStateHome && xdgStateHome[0] == '/') {
        return std::filesystem::path(xdgStateHome).lexically_normal() / tail;
    }
    std::filesystem::path homePath;
    if (home && home[0] == '/') {
        homePath = home;
#ifndef _WIN32
    } else if (const passwd* user = ::getpwuid(::getuid());
               user && user->pw_dir && user->pw_dir[0] == '/') {
        homePath = user->pw_dir;
#endif
    } else {
        return Failure("no home folder for the history (HOME is not an absolute path)");
    }
    return homePath.lexically_normal() / ".local" / "state" / tail;
}

TResult<std::filesystem::path> DefaultHistoryFolder() {
#ifdef _WIN32
    // Windows keeps a program's own state of a user in %LOCALAPPDATA%.
    const wchar_t* local = ::_wgetenv(L"LOCALAPPDATA");
    if (!local || !std::filesystem::path(local).is_absolute()) {
        return Failure("no folder for the history (LOCALAPPDATA is not an absolute path)");
    }
    return std::filesystem::path(local).lexically_normal() / "mapedit" / "history";
#else
    return HistoryFolderOf(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
#endif
}

std::filesystem::path AbsoluteWorkingFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(folder, error);
    if (error) {
        return folder.lexically_normal();
    }
    std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
    if (error) {
        return absolute.lexically_normal();
    }
    return canonical;
}

namespace {

// ---------------------------------------------------------------------------------------------
// Names in the folder

// The snapshots in the history folder `folder`, open as `folderFd`, newest first.
TResult<std::vector<TName>> ScanNames(int folderFd, const std::filesystem::path& folder,
                                      const TFileIo& io) {
    std::vector<TName> names;
    const int listFd = OpenFolderAt(folderFd, ".", false, io);
    std::vector<std::string> files;
    if (const int error = listFd >= 0 ? ListFolder(listFd, files) : errno; error != 0) {
        return Failure("cannot read the history folder " + PrintableText(PathText(folder)) + ": " +
                       SystemError(error));
    }
    for (const std::string& file : files) {
        if (std::optional<TName> name = ParseName(file)) {
            names.push_back(std::move(*name));
        }
    }
    std::sort(names.begin(), names.end(), [](const TName& a, const TName& b) {
        return a.Id != b.Id ? a.Id > b.Id : a.File < b.File;
    });
    return names;
}

// ---------------------------------------------------------------------------------------------
// Files and the folder

// Reads the snapshot `name` of the open history folder. Returns "" when it is whole, or why it
// is damaged.
std::string ReadSnapshotFile(int folderFd, const TName& name, const TFileIo& io,
                             TSnapshotInfo& info, std::string& inf, std::string& nlr) {
    info = TSnapshotInfo{};
    info.Id = name.Id;
    info.File = name.File;
    // One byte more than a snapshot may hold tells an oversized file from a whole one.
    const TResult<std::string, TReadFault> bytes =
        ReadRegularFileAt(folderFd, name.File.c_str(), {MaxSnapshotBytes + 1, true}, io);
    if (!bytes) {
        const TReadFault& fault = bytes.Error();
        if (fault.Step == TReadStep::NotRegular) {
            return "not a regular file";
        }
        return fault.Error == ELOOP ? std::string("a symbolic link")
                                    : "cannot be read: " + SystemError(fault.Error);
    }
    if (bytes->size() > MaxSnapshotBytes) {
        return "larger than a snapshot can be";
    }
    return DecodeSnapshot(*bytes, info, inf, nlr);
}

// Why the history folder was not opened: the message, and the error number when it could not be
// opened at all (ENOENT: there is none; 0 when it is refused as it is).
struct TFolderFault {
    int Error = 0;
    std::string Message;
};

// Opens the history folder itself: never through a link, and only when it belongs to the
// process's user and no one else may write it.
TResult<TFd, TFolderFault> OpenPrivateFolder(const std::filesystem::path& folder,
                                             const TFileIo& io) {
    const std::string shown = PrintableText(PathText(folder));
    const std::string rule = "; the history must be a folder of your own with mode 0700";
    TFd fd(OpenFolderAt(AT_FDCWD, PathText(folder).c_str(), true, io));
    if (fd.Get() < 0) {
        const int error = errno;
        TStat link{};
        if ((error == ELOOP || error == ENOTDIR) && Lstat(folder, link) == 0 &&
            S_ISLNK(link.st_mode)) {
            // refused, not missing
            return FailureOf(
                TFolderFault{ELOOP, "the history folder " + shown + " is a symbolic link" + rule});
        }
        return FailureOf(TFolderFault{error, "cannot open the history folder " + shown + ": " +
                                                 SystemError(error)});
    }
    TStat info{};
    if (Fstat(fd.Get(), info) != 0) {
        return FailureOf(
            TFolderFault{0, "cannot open the history folder " + shown + ": " + SystemError(errno)});
    }
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    // Always the process's user on Windows (see file_system_types.h).
    if (info.st_uid != CurrentUser()) {
        return FailureOf(TFolderFault{0, "the history folder " + shown +
                                             " belongs to another user (uid " +
                                             std::to_string(info.st_uid) + ")" + rule});
    }
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return FailureOf(TFolderFault{0, "the history folder " + shown +
                                             " may be written by others (mode " + mode + ")" +
                                             rule});
    }
    return fd;
}

// The history's lock and its count of ids, one small file: the id of a new snapshot is read,
// advanced and its name linked under the lock, so two writers (threads or programs) never give
// one id twice, and the count never goes back when the newest snapshot is removed. The lock is
// held for microseconds: the snapshot's bytes are written and flushed before it is taken. A
// holder that never lets go (a program stopped with the lock) costs a failed snapshot after two
// seconds, never a save.
class TIdLock {
public:
    TIdLock(int folderFd, const TFileIo& io)
        : m_fd(io.OpenAt(folderFd, std::string(LastIdFile).c_str(),
                         O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600)) {
        TStat info{};
        if (m_fd.Get() < 0 || Fstat(m_fd.Get(), info) != 0) {
            m_problem = std::string(LastIdFile) + ": " + SystemError(errno);
            return;
        }
        if (!S_ISREG(info.st_mode)) {
            m_problem = std::string(LastIdFile) + " is not a regular file";
            return;
        }
        // Held, or a file system without locks: go on as one writer would.
        if (LockWithin(m_fd.Get(), true, std::chrono::seconds(2), std::chrono::milliseconds(1)) ==
            TLockState::Busy) {
            m_problem = "another program holds its lock";
        }
    }
    TIdLock(const TIdLock&) = delete;
    TIdLock& operator=(const TIdLock&) = delete;
    ~TIdLock() = default; // closing the file lets the lock go

    // "" when the lock is held; otherwise why not.
    const std::string& Problem() const { return m_problem; }

    // The highest id given (0 when none is recorded or the record is not a number).
    std::uint64_t Last() const {
        char text[32];
        const ssize_t got = ReadAtOffset(m_fd.Get(), text, sizeof text, 0);
        std::uint64_t last = 0;
        if (got <= 1 || got - 1 > 18 || text[got - 1] != '\n' ||
            !ParseDigits(std::string_view(text, static_cast<std::size_t>(got - 1)), 10, last)) {
            return 0;
        }
        return last;
    }

    void Record(std::uint64_t id) const {
        const std::string text = std::to_string(id) + "\n";
        if (WriteAtOffset(m_fd.Get(), text.data(), text.size(), 0) ==
            static_cast<ssize_t>(text.size())) {
            static_cast<void>(TruncateFile(m_fd.Get(), text.size()));
        }
    }

private:
    TFd m_fd;
    std::string m_problem;
};

} // namespace

TResult<void> MakePrivateFolder(const std::filesystem::path& folder) {
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) {
        return {};
    }
    const auto failure = [&](int number) {
        return Failure("cannot make the history folder " + PrintableText(PathText(folder)) + ": " +
                       SystemError(number));
    };
    std::filesystem::path partial;
    for (const std::filesystem::path& part : folder) {
        partial /= part;
        if (MakeFolder(partial) != 0 && errno != EEXIST) {
            return failure(errno);
        }
    }
    if (!std::filesystem::is_directory(folder, error)) {
        return failure(ENOTDIR);
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// The history

THistory::THistory(std::filesystem::path folder, TClock clock, const TFileIo& io)
    : m_folder(std::move(folder)), m_clock(std::move(clock)), m_io(io),
      m_worker(std::make_unique<detail::THistoryWriter>(m_folder, io)) {}

THistory::~THistory() = default;

void THistory::Flush() {
    m_worker->Wait();
}

std::vector<std::string> THistory::TakeFailures() {
    return m_worker->TakeFailures();
}

THistoryResult THistory::TakeSnapshotLater(TSnapshotReason reason,
                                           const std::filesystem::path& workingFolder,
                                           TMapCodes map) {
    try {
        // Everything the editor's state gives is taken now; the thread only writes.
        auto inf = std::make_shared<const std::string>(EncodeMapInf(map.Width, map.Height));
        auto nlr = std::make_shared<const std::string>(EncodeMapNlr(map));
        const std::filesystem::path folder = AbsoluteWorkingFolder(workingFolder);
        const std::chrono::system_clock::time_point time = m_clock();
        auto job = [this, reason, folder, time, inf, nlr] {
            THistoryResult result = Store(reason, folder, *inf, *nlr, TMissingFile::None, time);
            if (!result) {
                m_worker->AddFailure(std::move(result).Failure().Reason);
            }
        };
        if (!m_worker->Post(job)) {
            return Store(reason, folder, *inf, *nlr, TMissingFile::None, time);
        }
        return SnapshotKept;
    } catch (const std::exception& error) {
        return Failure(std::string("cannot keep the map in the history: ") + error.what());
    }
}

THistoryResult THistory::TakeSnapshot(TSnapshotReason reason,
                                      const std::filesystem::path& workingFolder, TMapCodes map) {
    try {
        return TakeSnapshotOfPair(reason, workingFolder, EncodeMapInf(map.Width, map.Height),
                                  EncodeMapNlr(map));
    } catch (const std::exception& error) {
        return Failure(std::string("cannot keep the map in the history: ") + error.what());
    }
}

namespace {

// Writes `bytes` to `temp`, a new file in the folder, flushes and closes it: 0, or the errno. The
// file is removed when `temp` goes, unless it was kept.
int WriteTemporary(int folderFd, std::string_view bytes, TNewFile& temp) {
    int error = temp.Create(folderFd, TempPrefix, 16, {}, 0600);
    if (error == 0) {
        error = temp.Write(bytes);
    }
    if (error == 0) {
        error = temp.Sync();
    }
    if (const int closed = temp.Close(); error == 0) {
        error = closed;
    }
    return error;
}

// Whether the kept snapshot `name` holds exactly this folder and pair.
bool SameSnapshot(int folderFd, const TName& name, const TFileIo& io, const std::string& folder,
                  std::string_view inf, std::string_view nlr) {
    TSnapshotInfo info;
    std::string keptInf;
    std::string keptNlr;
    return ReadSnapshotFile(folderFd, name, io, info, keptInf, keptNlr).empty() &&
           info.Folder == folder && keptInf == inf && keptNlr == nlr;
}

// Removes what a crash or a full disk left: temporary files older than ten minutes (younger
// ones may be another editor's snapshot being written).
void RemoveStaleTemporaries(int folderFd, const TFileIo& io) {
    const int listFd = OpenFolderAt(folderFd, ".", false, io);
    std::vector<std::string> files;
    if (listFd < 0 || ListFolder(listFd, files) != 0) {
        return;
    }
    const std::time_t now = std::time(nullptr);
    for (const std::string& file : files) {
        TStat info{};
        if (file.starts_with(TempPrefix) && FstatAt(folderFd, file.c_str(), info, false) == 0 &&
            S_ISREG(info.st_mode) && now - info.st_mtime > 600) {
            io.UnlinkAt(folderFd, file.c_str());
        }
    }
}

} // namespace

THistoryResult THistory::TakeSnapshotOfPair(TSnapshotReason reason,
                                            const std::filesystem::path& workingFolder,
                                            std::string_view inf, std::string_view nlr,
                                            TMissingFile missing) {
    return Store(reason, workingFolder, inf, nlr, missing, m_clock());
}

THistoryResult THistory::Store(TSnapshotReason reason, const std::filesystem::path& workingFolder,
                               std::string_view inf, std::string_view nlr, TMissingFile missing,
                               std::chrono::system_clock::time_point now) {
    // Runs on the caller's thread or the worker's: it keeps no state of its own, and two writers
    // (threads or editors) never take the same id.
    try {
        if (TResult<void> made = MakePrivateFolder(m_folder); !made) {
            return Failure(made.Error());
        }
        TResult<TFd, TFolderFault> opened = OpenPrivateFolder(m_folder, m_io);
        if (!opened) {
            return Failure(opened.Error().Message);
        }
        const TFd folderFd = std::move(opened).Value();
        const std::string shownFolder = PrintableText(PathText(m_folder));
        const std::string folder = PathText(AbsoluteWorkingFolder(workingFolder));
        const bool autosave = reason == TSnapshotReason::Autosave;
        TName name;
        name.FolderHash = Fnv1a(folder);
        name.ContentHash = ContentHash(inf, nlr);
        name.Autosave = autosave;

        TResult<std::vector<TName>> scanned = ScanNames(folderFd.Get(), m_folder, m_io);
        if (!scanned) {
            return Failure(scanned.Error());
        }
        const std::vector<TName> names = std::move(scanned).Value();
        // The newest snapshot of the same kind from the same folder: the one this one would only
        // repeat. Autosaves are compared with the folder's autosave, others with the others.
        for (const TName& kept : names) {
            if (kept.Autosave == autosave && kept.FolderHash == name.FolderHash) {
                if (kept.ContentHash == name.ContentHash &&
                    SameSnapshot(folderFd.Get(), kept, m_io, folder, inf, nlr)) {
                    return NothingNewToKeep;
                }
                break;
            }
        }

        TSnapshotInfo info;
        info.TimeMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
        info.Time = IsoTime(info.TimeMs);
        info.Reason = SnapshotReasonName(reason);
        info.Folder = folder;
        info.Missing = MissingFileName(missing);
        DescribePair(inf, nlr, info);
        TNewFile temp(m_io);
        int error = WriteTemporary(folderFd.Get(), EncodeSnapshot(info, inf, nlr), temp);
        if (error != 0) {
            return Failure("cannot write a snapshot into " + shownFolder + ": " +
                           SystemError(error));
        }

        // The names read before the snapshot was written serve under the lock too: a writer that
        // came in between is known by the count, and what it left for removal waits for the
        // next snapshot.
        const TIdLock lock(folderFd.Get(), m_io);
        if (!lock.Problem().empty()) {
            return Failure("cannot write a snapshot into " + shownFolder + ": " + lock.Problem());
        }
        name.Id = std::max(lock.Last(), names.empty() ? 0 : names.front().Id) + 1;
        for (int attempt = 0;; ++attempt) {
            if (name.Id > MaxId) {
                return Failure("cannot write a snapshot into " + shownFolder +
                               ": no id is left after the highest one there");
            }
            name.File = FormatName(name);
            // A link, not a rename: it never replaces a file of that name.
            error = temp.LinkAs(folderFd.Get(), name.File.c_str());
            if (error == 0) {
                break;
            }
            if (error != EEXIST || attempt >= 100) {
                return Failure("cannot write a snapshot into " + shownFolder + ": " +
                               SystemError(error));
            }
            ++name.Id; // a file of ours outside the lock's reach took this name
        }
        temp.Remove();
        lock.Record(name.Id);
        m_worker->RequestFolderSync();

        // The folder's earlier autosave goes once the new one is whole; a name whose folder
        // hash only collides with ours belongs to another folder and stays.
        if (autosave) {
            for (const TName& old : names) {
                TSnapshotInfo oldInfo;
                std::string oldInf;
                std::string oldNlr;
                if (old.Autosave && old.FolderHash == name.FolderHash &&
                    (!ReadSnapshotFile(folderFd.Get(), old, m_io, oldInfo, oldInf, oldNlr)
                          .empty() ||
                     oldInfo.Folder == folder)) {
                    m_io.UnlinkAt(folderFd.Get(), old.File.c_str());
                }
            }
        } else {
            int kept = 1;
            for (const TName& old : names) {
                if (!old.Autosave && ++kept > MaxSnapshots) {
                    m_io.UnlinkAt(folderFd.Get(), old.File.c_str());
                }
            }
            RemoveStaleTemporaries(folderFd.Get(), m_io);
        }
        return SnapshotKept;
    } catch (const std::exception& error) {
        return Failure(std::string("cannot keep the map in the history: ") + error.what());
    }
}

THistoryResult THistory::RemoveAutosave(const std::filesystem::path& workingFolder) {
    m_worker->Wait(); // an autosave still queued would come back after the removal
    try {
        const std::string folder = PathText(AbsoluteWorkingFolder(workingFolder));
        const std::uint64_t folderHash = Fnv1a(folder);
        TResult<TFd, TFolderFault> opened = OpenPrivateFolder(m_folder, m_io);
        if (!opened) {
            // No history folder (or a file where it would be made): no autosave either.
            const TFolderFault& fault = opened.Error();
            if (fault.Error == ENOENT || fault.Error == ENOTDIR) {
                return NothingNewToKeep;
            }
            return Failure(fault.Message);
        }
        const TFd folderFd = std::move(opened).Value();
        const TIdLock lock(folderFd.Get(), m_io);
        if (!lock.Problem().empty()) {
            return Failure("cannot remove the autosave from " + PrintableText(PathText(m_folder)) +
                           ": " + lock.Problem());
        }
        TResult<std::vector<TName>> scanned = ScanNames(folderFd.Get(), m_folder, m_io);
        if (!scanned) {
            return Failure(scanned.Error());
        }
        const std::vector<TName> names = std::move(scanned).Value();
        THistoryResult result = NothingNewToKeep;
        for (const TName& name : names) {
            if (!name.Autosave || name.FolderHash != folderHash) {
                continue;
            }
            TSnapshotInfo info;
            std::string inf;
            std::string nlr;
            if (ReadSnapshotFile(folderFd.Get(), name, m_io, info, inf, nlr).empty() &&
                info.Folder != folder) {
                continue;
            }
            if (m_io.UnlinkAt(folderFd.Get(), name.File.c_str()) != 0 && errno != ENOENT) {
                result = Failure("cannot remove the autosave " +
                                 PrintableText(PathText(m_folder / name.File)) + ": " +
                                 SystemError(errno));
            } else if (result.Ok()) {
                result = SnapshotKept;
            }
        }
        return result;
    } catch (const std::exception& error) {
        return Failure(std::string("cannot remove the autosave: ") + error.what());
    }
}

TSnapshotList THistory::List() const {
    m_worker->Wait();
    try {
        TResult<TFd, TFolderFault> opened = OpenPrivateFolder(m_folder, m_io);
        if (!opened) {
            if (opened.Error().Error == ENOENT) {
                return std::vector<TSnapshotInfo>(); // nothing is kept yet
            }
            return Failure(opened.Error().Message);
        }
        const TFd folderFd = std::move(opened).Value();
        MAPEDIT_TRY(names, ScanNames(folderFd.Get(), m_folder, m_io));
        std::vector<TSnapshotInfo> snapshots;
        for (const TName& name : names) {
            TSnapshotInfo info;
            std::string inf;
            std::string nlr;
            info.Damaged = ReadSnapshotFile(folderFd.Get(), name, m_io, info, inf, nlr);
            snapshots.push_back(std::move(info));
        }
        return snapshots;
    } catch (const std::exception& error) {
        return Failure(std::string("cannot list the history: ") + error.what());
    }
}

TSnapshotContents THistory::Read(std::uint64_t id) const {
    m_worker->Wait();
    try {
        TResult<TFd, TFolderFault> opened = OpenPrivateFolder(m_folder, m_io);
        if (!opened) {
            return Failure(opened.Error().Error == ENOENT
                               ? "no map with id " + std::to_string(id) +
                                     " in the history (nothing is kept yet)"
                               : opened.Error().Message);
        }
        const TFd folderFd = std::move(opened).Value();
        MAPEDIT_TRY(names, ScanNames(folderFd.Get(), m_folder, m_io));
        const auto first = std::find_if(names.begin(), names.end(),
                                        [id](const TName& name) { return name.Id == id; });
        if (first == names.end()) {
            return Failure("no map with id " + std::to_string(id) + " in the history");
        }
        if (std::next(first) != names.end() && std::next(first)->Id == id) {
            // Only files put there by hand share an id; which one was meant cannot be told.
            return Failure("more than one file in the history has id " + std::to_string(id));
        }
        TSnapshotInfo info;
        std::string inf;
        std::string nlr;
        const std::string damage = ReadSnapshotFile(folderFd.Get(), *first, m_io, info, inf, nlr);
        if (!damage.empty()) {
            return Failure("the map with id " + std::to_string(id) + " is damaged: " + damage);
        }
        TResult<TMapData> map = DecodeMapPair(inf, nlr);
        return TSnapshot{std::move(info), std::move(inf), std::move(nlr), std::move(map)};
    } catch (const std::exception& error) {
        return Failure(std::string("cannot read the history: ") + error.what());
    }
}

// ---------------------------------------------------------------------------------------------
// Saving

THistorySaveResult SaveMapWithHistory(const std::filesystem::path& folder, TMapCodes map,
                                      THistory& history, const TFileIo& io) {
    THistorySaveResult result;
    std::string newInf;
    std::string newNlr;
    try {
        newInf = EncodeMapInf(map.Width, map.Height);
        newNlr = EncodeMapNlr(map);
    } catch (const std::exception& error) {
        result.History =
            Failure(std::string("cannot keep the replaced map in the history: ") + error.what());
    }
    // The old pair is read by the save itself, with the folder locked and an interrupted save
    // finished: a second writer or a half-made pair cannot come between the snapshot and the
    // replacement, and a save refused before that point keeps nothing.
    const auto keep = [&](const TReplacedPair& old) {
        if ((!old.Inf && !old.Nlr) || !result.History.Ok()) {
            return;
        }
        try {
            const std::string oldInf = old.Inf.value_or(std::string());
            const std::string oldNlr = old.Nlr.value_or(std::string());
            if (oldInf == newInf && oldNlr == newNlr) {
                return;
            }
            const TMissingFile missing = !old.Inf   ? TMissingFile::Inf
                                         : !old.Nlr ? TMissingFile::Nlr
                                                    : TMissingFile::None;
            result.History = history.TakeSnapshotOfPair(TSnapshotReason::Overwritten, folder,
                                                        oldInf, oldNlr, missing);
            if (result.History && result.History->Stored) {
                history.Flush(); // the old pair's name is on disk before the pair is replaced
            }
        } catch (const std::exception& error) {
            result.History = Failure(std::string("cannot keep the replaced map in the history: ") +
                                     error.what());
        }
    };
    result.Save = SaveMapPair(folder, map, io, keep);
    return result;
}

} // namespace mapedit
