#include "map/map_save.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Sections: descriptors and folders - the lock - names and the journal - targets - committing
// and recovering - writing

// How a save survives a crash. The new contents go to temporary files beside their targets
// (".Map0.inf.mapedit-XXXXXX", ".Map0.nlr.mapedit-XXXXXX"), are flushed, and then a journal,
// ".Map0.journal" in the map folder, names both and their sizes and checksums. It is written
// under a temporary name, flushed and renamed into place, so it is whole whenever it exists.
// Then "Map0.inf" is exchanged with its temporary (which so keeps the old "Map0.inf" until the
// end), "Map0.nlr" is renamed over, and the journal and the old "Map0.inf" are removed.
//
// A journal found later means a save stopped somewhere between its first rename and its end:
//   - the "Map0.nlr" temporary is gone: the second rename was made (or the save was undone),
//     the pair is whole; only the journal and the other temporary are left to remove;
//   - it is there and checks out: the save is finished (the "Map0.inf" temporary is put in
//     place unless "Map0.inf" already holds the new size, then the codes);
//   - anything else is undone to the old pair.
// Nothing is ever removed but the journal and files with the temporaries' names.

namespace mapedit::detail {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Descriptors and folders

bool FolderGone(const fs::path& folder) {
    struct stat info {};
    return ::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_nlink == 0;
}

std::string OpenErrorMessage(const fs::path& folder, int error) {
    if (error == ENOENT && FolderGone(folder)) {
        return "Invalid filename";
    }
    return FileErrorMessage(error);
}

namespace {

// The error a map file that is not a regular file gives: a folder as reading one would, any
// other kind (FIFO, socket, device) as an invalid argument.
int NotRegularError(mode_t mode) {
    return S_ISDIR(mode) ? EISDIR : EINVAL;
}

} // namespace

bool ReadRegularFile(const fs::path& path, const fs::path& folder, std::size_t limit,
                     std::string& contents, std::string& message) {
    // Look before opening: opening a FIFO waits for a writer, and opening a device may act.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        message = OpenErrorMessage(folder, errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        message = FileErrorMessage(NotRegularError(info.st_mode));
        return false;
    }
    // Non-blocking all the same, in case the file was swapped after the look.
    TFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.Get() < 0) {
        message = OpenErrorMessage(folder, errno);
        return false;
    }
    if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        message = FileErrorMessage(S_ISREG(info.st_mode) ? errno : NotRegularError(info.st_mode));
        return false;
    }
    contents.clear();
    char chunk[65536];
    while (contents.size() < limit) {
        const ssize_t got =
            ::read(fd.Get(), chunk, std::min(sizeof chunk, limit - contents.size()));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            message = FileErrorMessage(errno);
            return false;
        }
        if (got == 0) {
            break;
        }
        contents.append(chunk, static_cast<std::size_t>(got));
    }
    if (fd.Close() != 0) {
        message = FileErrorMessage(errno);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The lock

bool TFolderLock::Acquire(const fs::path& folder, bool exclusive, std::string& message) {
    if (!m_tried) {
        m_tried = true;
        m_fd.Reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    if (m_fd.Get() < 0) {
        return true; // a folder that cannot be opened cannot be locked: go on unlocked
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (::flock(m_fd.Get(), (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK) {
            return true; // no locks on this file system
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            message = FileErrorMessage(EWOULDBLOCK);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Names and the journal

namespace {

constexpr std::string_view JournalName = ".Map0.journal";
constexpr std::string_view JournalBase = "Map0.journal";
constexpr std::string_view TempMarker = ".mapedit-";
constexpr std::size_t TempRandomLength = 6;

// The temporary files of a save for `base` are named "." base ".mapedit-" and six characters.
std::string TempPrefix(std::string_view base) {
    std::string prefix = ".";
    prefix += base;
    prefix += TempMarker;
    return prefix;
}

bool IsTempNameOf(std::string_view name, std::string_view base) {
    const std::string prefix = TempPrefix(base);
    if (name.size() != prefix.size() + TempRandomLength ||
        name.substr(0, prefix.size()) != prefix) {
        return false;
    }
    for (const char c : name.substr(prefix.size())) {
        const bool alnum =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum) {
            return false;
        }
    }
    return true;
}

bool IsTempName(std::string_view name) {
    return IsTempNameOf(name, MapInfName) || IsTempNameOf(name, MapNlrName) ||
           IsTempNameOf(name, JournalBase);
}

std::uint64_t Checksum(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// One file of the new pair as the journal names it.
struct TJournalFile {
    std::string Temp; // the temporary's name, beside its target
    std::uint64_t Size = 0;
    std::uint64_t Sum = 0;
};

struct TJournal {
    TJournalFile Inf;
    TJournalFile Nlr;
    bool OldInf = false; // a "Map0.inf" existed when the save began
};

constexpr std::string_view JournalHeading = "mapedit save journal 1";
constexpr std::size_t MaxJournalBytes = 4096;

std::string EncodeJournal(const TJournal& journal) {
    char line[160];
    std::string text(JournalHeading);
    text += '\n';
    std::snprintf(line, sizeof line, "inf %s %" PRIu64 " %016" PRIx64 " %s\n",
                  journal.Inf.Temp.c_str(), journal.Inf.Size, journal.Inf.Sum,
                  journal.OldInf ? "replaces" : "new");
    text += line;
    std::snprintf(line, sizeof line, "nlr %s %" PRIu64 " %016" PRIx64 "\n",
                  journal.Nlr.Temp.c_str(), journal.Nlr.Size, journal.Nlr.Sum);
    text += line;
    text += "end\n";
    return text;
}

std::optional<TJournal> ParseJournal(const std::string& text) {
    std::istringstream in(text);
    std::string heading;
    std::string key;
    std::string sum;
    std::string old;
    TJournal journal;
    if (!std::getline(in, heading) || heading != JournalHeading) {
        return std::nullopt;
    }
    if (!(in >> key >> journal.Inf.Temp >> journal.Inf.Size >> sum >> old) || key != "inf" ||
        sum.size() != 16 || (old != "replaces" && old != "new")) {
        return std::nullopt;
    }
    journal.OldInf = old == "replaces";
    journal.Inf.Sum = std::strtoull(sum.c_str(), nullptr, 16);
    if (!(in >> key >> journal.Nlr.Temp >> journal.Nlr.Size >> sum) || key != "nlr" ||
        sum.size() != 16) {
        return std::nullopt;
    }
    journal.Nlr.Sum = std::strtoull(sum.c_str(), nullptr, 16);
    if (!(in >> key) || key != "end" || !IsTempNameOf(journal.Inf.Temp, MapInfName) ||
        !IsTempNameOf(journal.Nlr.Temp, MapNlrName)) {
        return std::nullopt;
    }
    // The journal was written whole and ends there.
    if (text != EncodeJournal(journal)) {
        return std::nullopt;
    }
    return journal;
}

// A file whose owner may have left a journal or temporaries this process acts on: its own, the
// superuser's, or the folder owner's, who can change the folder as they like anyway.
bool TrustedOwner(uid_t owner, const fs::path& folder) {
    struct stat info {};
    return owner == ::geteuid() || owner == 0 ||
           (::stat(folder.c_str(), &info) == 0 && owner == info.st_uid);
}

} // namespace

bool JournalPresent(const fs::path& folder) {
    struct stat info {};
    return ::lstat((folder / JournalName).c_str(), &info) == 0 || errno != ENOENT;
}

// ---------------------------------------------------------------------------------------------
// Targets

namespace {

// Follows symbolic links from `path` to the file a plain open() would reach: the path itself,
// or the end of its chain of links, which need not exist.
bool ResolveTarget(const fs::path& path, fs::path& target, std::string& message) {
    fs::path current = path;
    for (int hops = 0;; ++hops) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0) {
            if (errno == ENOENT) {
                target = current;
                return true;
            }
            message = OpenErrorMessage(current.parent_path(), errno);
            return false;
        }
        if (!S_ISLNK(info.st_mode)) {
            target = current;
            return true;
        }
        if (hops >= 40) {
            message = FileErrorMessage(ELOOP);
            return false;
        }
        std::vector<char> text(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 2);
        const ssize_t length = ::readlink(current.c_str(), text.data(), text.size());
        if (length < 0 || static_cast<std::size_t>(length) >= text.size()) {
            message = FileErrorMessage(length < 0 ? errno : ENAMETOOLONG);
            return false;
        }
        const fs::path link(std::string(text.data(), static_cast<std::size_t>(length)));
        current = link.is_absolute() ? link : current.parent_path() / link;
    }
}

struct TTargets {
    fs::path Inf;
    fs::path Nlr;
};

bool ResolveTargets(const fs::path& folder, TTargets& targets, std::string& message) {
    return ResolveTarget(folder / MapInfName, targets.Inf, message) &&
           ResolveTarget(folder / MapNlrName, targets.Nlr, message);
}

// The distinct folders among these, each once.
std::vector<fs::path> DistinctFolders(const std::vector<fs::path>& folders) {
    std::vector<fs::path> result;
    std::vector<std::pair<dev_t, ino_t>> seen;
    for (const fs::path& folder : folders) {
        struct stat info {};
        if (::stat(folder.c_str(), &info) != 0) {
            continue;
        }
        const std::pair<dev_t, ino_t> id{info.st_dev, info.st_ino};
        if (std::find(seen.begin(), seen.end(), id) == seen.end()) {
            seen.push_back(id);
            result.push_back(folder);
        }
    }
    return result;
}

// Makes the names in these folders durable: renames, new and removed files.
void SyncFolders(const std::vector<fs::path>& folders, const TFileIo& io) {
    for (const fs::path& folder : folders) {
        TFd directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (directory.Get() >= 0) {
            io.Fsync(directory.Get());
        }
    }
}

bool Exists(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Whether `path` is a regular file holding exactly the bytes the journal describes.
bool Holds(const fs::path& path, const TJournalFile& file) {
    std::string contents;
    std::string ignored;
    return ReadRegularFile(path, path.parent_path(), file.Size + 1, contents, ignored) &&
           contents.size() == file.Size && Checksum(contents) == file.Sum;
}

void RemoveIfPresent(const fs::path& path, const TFileIo& io) {
    if (Exists(path)) {
        io.Unlink(path.c_str());
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Committing and recovering

namespace {

// Moves a file with this process's temporary name into place, keeping what it replaces under
// the temporary's name where the file system can exchange the two.
enum class TInfMove { Exchanged, Created, Replaced };

// The two renames of a save whose journal is in place, and their undoing.
struct TCommit {
    fs::path InfTarget;
    fs::path NlrTarget;
    fs::path InfTemp;
    fs::path NlrTemp;
    fs::path Journal;
    std::vector<fs::path> Folders; // the map folder and the targets' folders
    bool OldInf = false;           // an old "Map0.inf" existed when the save began
    bool InfInPlace = false;       // "Map0.inf" holds the new size already
};

// Writes `bytes` to a new temporary beside `target` with the mode and owner of `info`, and
// renames it over `target`: how "Map0.inf" goes back on a file system that cannot exchange.
bool PutBack(const fs::path& target, const std::string& bytes, const struct stat& info,
             const TFileIo& io);

// Undoes a first rename after the second failed; false when the old "Map0.inf" cannot be had
// back (then the journal stays, for a later recovery).
bool UndoInf(const TCommit& commit, std::optional<TInfMove> move,
             const std::optional<std::pair<std::string, struct stat>>& oldInf, const TFileIo& io) {
    if (!move) {
        // A recovery found "Map0.inf" replaced already: its temporary keeps the old one.
        if (Exists(commit.InfTemp)) {
            return io.Rename(commit.InfTemp.c_str(), commit.InfTarget.c_str(), RENAME_EXCHANGE) ==
                       0 ||
                   io.Rename(commit.InfTemp.c_str(), commit.InfTarget.c_str(), 0) == 0;
        }
        return !commit.OldInf && io.Unlink(commit.InfTarget.c_str()) == 0;
    }
    switch (*move) {
    case TInfMove::Exchanged:
        return io.Rename(commit.InfTemp.c_str(), commit.InfTarget.c_str(), RENAME_EXCHANGE) == 0;
    case TInfMove::Created:
        return io.Unlink(commit.InfTarget.c_str()) == 0;
    case TInfMove::Replaced:
        return oldInf && PutBack(commit.InfTarget, oldInf->first, oldInf->second, io);
    }
    return false;
}

// Removes the journal, then the temporaries: the end of a save, finished or undone.
void RemoveJournalAndTemps(const TCommit& commit, const TFileIo& io) {
    RemoveIfPresent(commit.Journal, io);
    RemoveIfPresent(commit.NlrTemp, io);
    RemoveIfPresent(commit.InfTemp, io);
}

// The two renames. On failure the first is undone and everything removed, or, when it cannot
// be undone, everything is left for a later recovery.
bool CommitPair(const TCommit& commit, const TFileIo& io, std::string& message) {
    std::optional<TInfMove> move;
    std::optional<std::pair<std::string, struct stat>> oldInf;
    if (!commit.InfInPlace) {
        struct stat info {};
        const bool exists = ::lstat(commit.InfTarget.c_str(), &info) == 0;
        const char* from = commit.InfTemp.c_str();
        const char* to = commit.InfTarget.c_str();
        if (exists && io.Rename(from, to, RENAME_EXCHANGE) == 0) {
            move = TInfMove::Exchanged;
        } else if (exists && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
            message = FileErrorMessage(errno);
            RemoveJournalAndTemps(commit, io);
            return false;
        } else {
            if (exists) {
                // No exchange here: keep the old bytes to put back should the second rename fail.
                std::string bytes;
                std::string ignored;
                if (ReadRegularFile(commit.InfTarget, commit.InfTarget.parent_path(), 1 << 20,
                                    bytes, ignored)) {
                    oldInf.emplace(std::move(bytes), info);
                }
            }
            if (io.Rename(from, to, 0) != 0) {
                message = FileErrorMessage(errno);
                RemoveJournalAndTemps(commit, io);
                return false;
            }
            move = exists ? TInfMove::Replaced : TInfMove::Created;
        }
    }
    if (io.Rename(commit.NlrTemp.c_str(), commit.NlrTarget.c_str(), 0) != 0) {
        message = FileErrorMessage(errno);
        if (UndoInf(commit, move, oldInf, io)) {
            RemoveJournalAndTemps(commit, io);
        }
        return false;
    }
    // Durable renames first, then the journal goes, then the old "Map0.inf".
    SyncFolders(commit.Folders, io);
    RemoveJournalAndTemps(commit, io);
    return true;
}

} // namespace

bool RecoverInterruptedSave(const fs::path& folder, const TFileIo& io, std::string& message) {
    const fs::path journalPath = folder / JournalName;
    struct stat info {};
    if (::lstat(journalPath.c_str(), &info) != 0) {
        if (errno == ENOENT) {
            return true;
        }
        message = FileErrorMessage(errno);
        return false;
    }
    // Only a journal this process may act on: a regular file of a trusted owner.
    if (!S_ISREG(info.st_mode) || !TrustedOwner(info.st_uid, folder)) {
        message = FileErrorMessage(EACCES);
        return false;
    }
    std::string text;
    if (!ReadRegularFile(journalPath, folder, MaxJournalBytes, text, message)) {
        return false;
    }
    const std::optional<TJournal> journal = ParseJournal(text);
    if (!journal) {
        message = FileErrorMessage(EIO);
        return false;
    }
    TTargets targets;
    if (!ResolveTargets(folder, targets, message)) {
        return false;
    }
    TCommit commit;
    commit.InfTarget = targets.Inf;
    commit.NlrTarget = targets.Nlr;
    commit.InfTemp = targets.Inf.parent_path() / journal->Inf.Temp;
    commit.NlrTemp = targets.Nlr.parent_path() / journal->Nlr.Temp;
    commit.Journal = journalPath;
    commit.Folders =
        DistinctFolders({folder, targets.Inf.parent_path(), targets.Nlr.parent_path()});
    commit.OldInf = journal->OldInf;

    if (!Exists(commit.NlrTemp)) {
        // The second rename was made, or the save was undone: the pair is whole. What is left
        // is cleared where the folder allows it.
        RemoveJournalAndTemps(commit, io);
        return true;
    }
    const bool nlrReady = Holds(commit.NlrTemp, journal->Nlr);
    const bool infInPlace = Holds(commit.InfTarget, journal->Inf);
    if (nlrReady && (infInPlace || Holds(commit.InfTemp, journal->Inf))) {
        commit.InfInPlace = infInPlace;
        return CommitPair(commit, io, message);
    }
    // The new pair cannot be finished: back to the old one.
    if (infInPlace && !UndoInf(commit, std::nullopt, std::nullopt, io)) {
        message = FileErrorMessage(EIO);
        return false;
    }
    RemoveJournalAndTemps(commit, io);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Writing

namespace {

// A temporary file beside its target that removes itself unless it was handed on.
class TTempFile {
public:
    explicit TTempFile(const TFileIo& io) : m_io(io) {}
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;
    ~TTempFile() {
        m_fd.Close();
        if (!m_path.empty()) {
            m_io.Unlink(m_path.c_str());
        }
    }

    bool Create(const fs::path& folder, std::string_view base, std::string& message) {
        std::string pattern = (folder / (TempPrefix(base) + "XXXXXX")).string();
        const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0) {
            message = OpenErrorMessage(folder, errno);
            return false;
        }
        m_fd.Reset(fd);
        m_path = pattern;
        return true;
    }

    // Writes the bytes, gives the file its owner and mode, flushes and closes it.
    bool Write(std::string_view bytes, const struct stat* owner, mode_t mode,
               std::string& message) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t wrote = m_io.Write(m_fd.Get(), bytes.data() + done, bytes.size() - done);
            if (wrote < 0 && errno == EINTR) {
                continue;
            }
            if (wrote < 0) {
                message = FileErrorMessage(errno);
                return false;
            }
            if (wrote == 0) {
                message = "Disk full";
                return false;
            }
            done += static_cast<std::size_t>(wrote);
        }
        if (owner && (owner->st_uid != ::geteuid() || owner->st_gid != ::getegid())) {
            // The owner and group where the process may (root), else the group where it may.
            if (::fchown(m_fd.Get(), owner->st_uid, owner->st_gid) != 0) {
                [[maybe_unused]] const int ignored =
                    ::fchown(m_fd.Get(), static_cast<uid_t>(-1), owner->st_gid);
            }
        }
        if (::fchmod(m_fd.Get(), mode) != 0 || m_io.Fsync(m_fd.Get()) != 0) {
            message = FileErrorMessage(errno);
            return false;
        }
        if (m_fd.Close() != 0) {
            message = FileErrorMessage(errno);
            return false;
        }
        return true;
    }

    // Renames the file; it stays this object's to remove under its new name.
    bool Rename(const fs::path& target, unsigned flags, std::string& message) {
        if (m_io.Rename(m_path.c_str(), target.c_str(), flags) != 0) {
            message = FileErrorMessage(errno);
            return false;
        }
        m_path = target.string();
        return true;
    }

    const std::string& Path() const { return m_path; }
    void Release() { m_path.clear(); }

private:
    const TFileIo& m_io;
    TFd m_fd;
    std::string m_path;
};

// The mode a replaced file keeps (its permission bits only: never setuid, setgid or sticky),
// or the usual mode of a new file.
mode_t TargetMode(const struct stat* existing) {
    if (existing) {
        return existing->st_mode & 0777;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Whether the file system marks the file or folder immutable or append-only: such a target
// cannot be replaced, such a folder cannot lose its temporary files.
bool Unchangeable(const fs::path& path) {
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS, &info) != 0) {
        return false;
    }
    const std::uint64_t flags = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
    return (info.stx_attributes & info.stx_attributes_mask & flags) != 0;
}

// A target that is write-protected, not a regular file, or unchangeable refuses the save before
// anything is written. The write bits are looked at as well as access(), so a read-only pair is
// respected by root too.
bool CheckTarget(const fs::path& path, struct stat& info, bool& exists, std::string& message) {
    exists = false;
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) {
            return true;
        }
        message = OpenErrorMessage(path.parent_path(), errno);
        return false;
    }
    exists = true;
    if (!S_ISREG(info.st_mode)) {
        message = FileErrorMessage(NotRegularError(info.st_mode));
        return false;
    }
    if ((info.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0 || Unchangeable(path)) {
        message = FileErrorMessage(EACCES);
        return false;
    }
    return true;
}

bool PutBack(const fs::path& target, const std::string& bytes, const struct stat& info,
             const TFileIo& io) {
    TTempFile temp(io);
    std::string ignored;
    if (!temp.Create(target.parent_path(), MapInfName, ignored) ||
        !temp.Write(bytes, &info, TargetMode(&info), ignored) || !temp.Rename(target, 0, ignored)) {
        return false;
    }
    temp.Release();
    return true;
}

// Removes the temporary files a killed save left before its journal was in place, and any other
// left behind: files with the temporaries' names, regular, of this user or the superuser.
void RemoveLeftovers(const fs::path& folder, const TFileIo& io) {
    TTargets targets;
    std::string ignored;
    std::vector<fs::path> folders{folder};
    if (ResolveTargets(folder, targets, ignored)) {
        folders.push_back(targets.Inf.parent_path());
        folders.push_back(targets.Nlr.parent_path());
    }
    for (const fs::path& each : DistinctFolders(folders)) {
        DIR* directory = ::opendir(each.c_str());
        if (!directory) {
            continue;
        }
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(directory)) {
            if (IsTempName(entry->d_name)) {
                names.emplace_back(entry->d_name);
            }
        }
        ::closedir(directory);
        for (const std::string& name : names) {
            const fs::path path = each / name;
            struct stat info {};
            if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                (info.st_uid == ::geteuid() || info.st_uid == 0 || ::geteuid() == 0)) {
                io.Unlink(path.c_str());
            }
        }
    }
}

} // namespace

} // namespace mapedit::detail

namespace mapedit {

using namespace detail;

TMapFileResult RecoverMapFiles(const std::filesystem::path& folder, const TFileIo& io) {
    if (FolderGone(folder)) {
        return TMapFileResult::Success(); // nothing there to recover
    }
    std::string message;
    TFolderLock lock;
    if (!lock.Acquire(folder, true, message) || !RecoverInterruptedSave(folder, io, message)) {
        return TMapFileResult::Failure(message);
    }
    RemoveLeftovers(folder, io);
    return TMapFileResult::Success();
}

TMapFileResult WriteMapFiles(const std::filesystem::path& folder, int width, int height,
                             const TMapGrid<std::uint16_t>& codes, const TFileIo& io) {
    namespace fs = std::filesystem;
    if (FolderGone(folder)) {
        return TMapFileResult::Failure("Invalid filename");
    }
    std::string message;
    TFolderLock lock;
    if (!lock.Acquire(folder, true, message) || !RecoverInterruptedSave(folder, io, message)) {
        return TMapFileResult::Failure(message);
    }
    RemoveLeftovers(folder, io);

    TTargets targets;
    if (!ResolveTargets(folder, targets, message)) {
        return TMapFileResult::Failure(message);
    }
    const fs::path infFolder = targets.Inf.parent_path();
    const fs::path nlrFolder = targets.Nlr.parent_path();
    struct stat infInfo {};
    struct stat nlrInfo {};
    bool infExists = false;
    bool nlrExists = false;
    if (!CheckTarget(targets.Inf, infInfo, infExists, message) ||
        !CheckTarget(targets.Nlr, nlrInfo, nlrExists, message)) {
        return TMapFileResult::Failure(message);
    }
    // A folder that lets files be made but not removed or renamed (append-only) would keep the
    // temporaries: refuse before making any.
    for (const fs::path& each : {folder, infFolder, nlrFolder}) {
        if (Unchangeable(each)) {
            return TMapFileResult::Failure(FileErrorMessage(EPERM));
        }
    }

    const std::string inf = EncodeMapInf(width, height);
    const std::string nlr = EncodeMapNlr(width, height, codes);
    TTempFile infTemp(io);
    TTempFile nlrTemp(io);
    if (!infTemp.Create(infFolder, MapInfName, message) ||
        !infTemp.Write(inf, infExists ? &infInfo : nullptr,
                       TargetMode(infExists ? &infInfo : nullptr), message) ||
        !nlrTemp.Create(nlrFolder, MapNlrName, message) ||
        !nlrTemp.Write(nlr, nlrExists ? &nlrInfo : nullptr,
                       TargetMode(nlrExists ? &nlrInfo : nullptr), message)) {
        return TMapFileResult::Failure(message);
    }

    // The journal: written whole under a temporary name, flushed, then put in place.
    TJournal journal;
    journal.Inf = {fs::path(infTemp.Path()).filename().string(), inf.size(), Checksum(inf)};
    journal.Nlr = {fs::path(nlrTemp.Path()).filename().string(), nlr.size(), Checksum(nlr)};
    journal.OldInf = infExists;
    const fs::path journalPath = folder / JournalName;
    TTempFile journalTemp(io);
    if (!journalTemp.Create(folder, JournalBase, message) ||
        !journalTemp.Write(EncodeJournal(journal), nullptr, 0644, message)) {
        return TMapFileResult::Failure(message);
    }
    if (io.Rename(journalTemp.Path().c_str(), journalPath.c_str(), RENAME_NOREPLACE) != 0) {
        // Without RENAME_NOREPLACE (some file systems) a plain rename, as long as no journal is
        // there, which the lock and the recovery above ensure.
        const int error = errno;
        const bool unsupported = error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
        if (!unsupported || Exists(journalPath)) {
            return TMapFileResult::Failure(FileErrorMessage(unsupported ? EEXIST : error));
        }
        if (!journalTemp.Rename(journalPath, 0, message)) {
            return TMapFileResult::Failure(message);
        }
    }
    journalTemp.Release();

    TCommit commit;
    commit.InfTarget = targets.Inf;
    commit.NlrTarget = targets.Nlr;
    commit.InfTemp = infTemp.Path();
    commit.NlrTemp = nlrTemp.Path();
    commit.Journal = journalPath;
    commit.Folders = DistinctFolders({folder, infFolder, nlrFolder});
    commit.OldInf = infExists;
    // The temporaries and the journal are durable before the first rename.
    SyncFolders(commit.Folders, io);
    infTemp.Release();
    nlrTemp.Release();
    if (!CommitPair(commit, io, message)) {
        return TMapFileResult::Failure(message);
    }
    return TMapFileResult::Success();
}

} // namespace mapedit
