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
constexpr std::size_t TagLength = 16;

// The temporary files of a save for `base` are named "." base ".mapedit-", the map folder's tag,
// "-" and six characters.
std::string TempPrefix(std::string_view base, std::string_view tag) {
    std::string prefix = ".";
    prefix += base;
    prefix += TempMarker;
    if (!tag.empty()) {
        prefix += tag;
        prefix += '-';
    }
    return prefix;
}

bool IsAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool HasTempForm(std::string_view name, const std::string& prefix) {
    return name.size() == prefix.size() + TempRandomLength &&
           name.substr(0, prefix.size()) == prefix &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       IsAlnum);
}

// A temporary of the save of the folder tagged `tag`, or with `untaggedToo` one of the untagged
// form earlier versions made.
bool IsTempNameOf(std::string_view name, std::string_view base, std::string_view tag,
                  bool untaggedToo) {
    return HasTempForm(name, TempPrefix(base, tag)) ||
           (untaggedToo && HasTempForm(name, TempPrefix(base, {})));
}

bool IsTempName(std::string_view name, std::string_view tag, bool untaggedToo) {
    return IsTempNameOf(name, MapInfName, tag, untaggedToo) ||
           IsTempNameOf(name, MapNlrName, tag, untaggedToo) ||
           IsTempNameOf(name, JournalBase, tag, untaggedToo);
}

std::uint64_t Checksum(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// The map folder's tag: its device and inode, hashed, in the names of its save's temporaries. A
// folder that others' levels link into may hold their temporaries too; a save clears only its
// own. Empty when the folder cannot be looked at.
std::string FolderTag(const fs::path& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        return {};
    }
    char text[TagLength + 1];
    std::snprintf(text, sizeof text, "%016" PRIx64,
                  Checksum(std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino)));
    return text;
}

std::string ToHex(std::string_view bytes) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    for (const char c : bytes) {
        text += Digits[static_cast<unsigned char>(c) >> 4];
        text += Digits[static_cast<unsigned char>(c) & 15];
    }
    return text;
}

std::optional<std::string> FromHex(std::string_view text) {
    if (text.size() % 2 != 0) {
        return std::nullopt;
    }
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]);
        const int low = digit(text[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

// One file of the new pair as the journal names it: enough to find the very files the save made
// and to leave alone anything that only looks like them.
struct TJournalFile {
    std::string Temp; // the temporary's name, beside its target
    std::uint64_t Size = 0;
    std::uint64_t Sum = 0;
    std::uint64_t FolderDev = 0; // the target's folder
    std::uint64_t FolderIno = 0;
    std::uint64_t TempIno = 0; // the temporary, which becomes the target
    std::string Target;        // the target's name in its folder
};

struct TJournal {
    TJournalFile Inf;
    TJournalFile Nlr;
    bool OldInf = false; // a "Map0.inf" existed when the save began
};

constexpr std::string_view JournalHeading = "mapedit save journal 2";
constexpr std::size_t MaxJournalBytes = 4096;
// The most a save writes: "Map0.inf" is two short numbers, "Map0.nlr" two bytes a cell.
constexpr std::uint64_t MaxNewInfBytes = 32;
constexpr std::uint64_t MaxNewNlrBytes = std::uint64_t{MaxMapWidth} * MaxMapHeight * 2;

void AppendJournalFile(std::string& text, std::string_view key, const TJournalFile& file,
                       std::string_view extra) {
    char numbers[160];
    std::snprintf(numbers, sizeof numbers,
                  " %" PRIu64 " %016" PRIx64 "%s%.*s %" PRIu64 " %" PRIu64 " %" PRIu64 " ",
                  file.Size, file.Sum, extra.empty() ? "" : " ", static_cast<int>(extra.size()),
                  extra.data(), file.FolderDev, file.FolderIno, file.TempIno);
    text += key;
    text += ' ';
    text += file.Temp;
    text += numbers;
    text += ToHex(file.Target);
    text += '\n';
}

std::string EncodeJournal(const TJournal& journal) {
    std::string text(JournalHeading);
    text += '\n';
    AppendJournalFile(text, "inf", journal.Inf, journal.OldInf ? "replaces" : "new");
    AppendJournalFile(text, "nlr", journal.Nlr, {});
    text += "end\n";
    return text;
}

bool ReadJournalFile(std::istream& in, std::string_view key, TJournalFile& file,
                     std::string* extra) {
    std::string word;
    std::string sum;
    std::string target;
    if (!(in >> word) || word != key || !(in >> file.Temp >> file.Size >> sum) ||
        sum.size() != 16 || (extra && !(in >> *extra)) ||
        !(in >> file.FolderDev >> file.FolderIno >> file.TempIno >> target)) {
        return false;
    }
    file.Sum = std::strtoull(sum.c_str(), nullptr, 16);
    const std::optional<std::string> name = FromHex(target);
    if (!name || name->empty() || name->find('/') != std::string::npos || *name == "." ||
        *name == "..") {
        return false;
    }
    file.Target = *name;
    return true;
}

// The journal of a save of the folder tagged `tag`, whole and within what a save writes.
std::optional<TJournal> ParseJournal(const std::string& text, std::string_view tag) {
    std::istringstream in(text);
    std::string heading;
    std::string old;
    std::string end;
    TJournal journal;
    if (!std::getline(in, heading) || heading != JournalHeading ||
        !ReadJournalFile(in, "inf", journal.Inf, &old) ||
        !ReadJournalFile(in, "nlr", journal.Nlr, nullptr) || !(in >> end) || end != "end" ||
        (old != "replaces" && old != "new")) {
        return std::nullopt;
    }
    journal.OldInf = old == "replaces";
    if (!IsTempNameOf(journal.Inf.Temp, MapInfName, tag, false) ||
        !IsTempNameOf(journal.Nlr.Temp, MapNlrName, tag, false) ||
        journal.Inf.Size > MaxNewInfBytes || journal.Nlr.Size > MaxNewNlrBytes) {
        return std::nullopt;
    }
    // The journal was written whole and ends there.
    if (text != EncodeJournal(journal)) {
        return std::nullopt;
    }
    return journal;
}

// Whether a journal's owner is one whose save this process may finish: its own user or the
// superuser. Another user's journal, even in that user's own folder, is never acted on.
bool TrustedOwner(uid_t owner) {
    return owner == ::geteuid() || owner == 0;
}

} // namespace

bool JournalPresent(const fs::path& folder) {
    struct stat info {};
    return ::lstat((folder / JournalName).c_str(), &info) == 0 || errno != ENOENT;
}

// ---------------------------------------------------------------------------------------------
// Targets

namespace {

fs::path FolderOf(const fs::path& path) {
    const fs::path parent = path.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

} // namespace

// The kernel's protected-symlinks rule, applied whatever the system's setting: a link in a
// folder others may write is followed only when its owner is this user or the folder's owner.
// And the superuser writes only through its own links, since the write bits and access() that
// guard a target say nothing to it.
bool MayFollow(const fs::path& link, uid_t linkOwner, TFollow follow) {
    const uid_t user = ::geteuid();
    if (linkOwner == user) {
        return true;
    }
    if (follow == TFollow::Write && user == 0) {
        return false;
    }
    struct stat folder {};
    if (::stat(FolderOf(link).c_str(), &folder) != 0) {
        return false;
    }
    return (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0 || linkOwner == folder.st_uid;
}

// Follows symbolic links from `path` to the file a plain open() would reach: the path itself,
// or the end of its chain of links, which need not exist. A link MayFollow refuses is "File
// access denied".
bool ResolveTarget(const fs::path& path, TFollow follow, fs::path& target, std::string& message) {
    fs::path current = path;
    for (int hops = 0;; ++hops) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0) {
            if (errno == ENOENT) {
                target = current;
                return true;
            }
            message = OpenErrorMessage(FolderOf(current), errno);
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
        if (!MayFollow(current, info.st_uid, follow)) {
            message = FileErrorMessage(EACCES);
            return false;
        }
        std::vector<char> text(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 2);
        const ssize_t length = ::readlink(current.c_str(), text.data(), text.size());
        if (length < 0 || static_cast<std::size_t>(length) >= text.size()) {
            message = FileErrorMessage(length < 0 ? errno : ENAMETOOLONG);
            return false;
        }
        const fs::path link(std::string(text.data(), static_cast<std::size_t>(length)));
        current = link.is_absolute() ? link : FolderOf(current) / link;
    }
}

namespace {

struct TTargets {
    fs::path Inf;
    fs::path Nlr;
};

bool ResolveTargets(const fs::path& folder, TTargets& targets, std::string& message) {
    return ResolveTarget(folder / MapInfName, TFollow::Write, targets.Inf, message) &&
           ResolveTarget(folder / MapNlrName, TFollow::Write, targets.Nlr, message);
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

// Removes a regular file of the save's (the journal, a temporary); anything else under such a
// name is not the save's to remove.
void RemoveIfPresent(const fs::path& path, const TFileIo& io) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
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

// Takes the save's own new "Map0.inf" out of the place of one that did not exist before: back
// under its temporary's name, to go with the temporaries. Nothing is deleted under a target's
// name.
bool MoveBack(const TCommit& commit, const TFileIo& io) {
    const char* from = commit.InfTarget.c_str();
    const char* to = commit.InfTemp.c_str();
    if (io.Rename(from, to, RENAME_NOREPLACE) == 0) {
        return true;
    }
    const bool unsupported = errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP;
    return unsupported && !Exists(commit.InfTemp) && io.Rename(from, to, 0) == 0;
}

// Undoes a first rename after the second failed; false when the old "Map0.inf" cannot be had
// back (then the journal stays, for a later recovery).
bool UndoInf(const TCommit& commit, std::optional<TInfMove> move,
             const std::optional<std::pair<std::string, struct stat>>& oldInf, const TFileIo& io) {
    if (!move) {
        // A recovery found the save's "Map0.inf" in place: with an old one, its temporary's name
        // keeps it after the exchange.
        if (!commit.OldInf) {
            return MoveBack(commit, io);
        }
        return Exists(commit.InfTemp) &&
               (io.Rename(commit.InfTemp.c_str(), commit.InfTarget.c_str(), RENAME_EXCHANGE) == 0 ||
                io.Rename(commit.InfTemp.c_str(), commit.InfTarget.c_str(), 0) == 0);
    }
    switch (*move) {
    case TInfMove::Exchanged:
        return io.Rename(commit.InfTemp.c_str(), commit.InfTarget.c_str(), RENAME_EXCHANGE) == 0;
    case TInfMove::Created:
        return MoveBack(commit, io);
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

namespace {

// Whether `target`, as the links resolve now, is the file the journal names: the same name in
// the same folder (device and inode).
bool Describes(const fs::path& target, const TJournalFile& file) {
    struct stat folder {};
    return ::stat(FolderOf(target).c_str(), &folder) == 0 &&
           static_cast<std::uint64_t>(folder.st_dev) == file.FolderDev &&
           static_cast<std::uint64_t>(folder.st_ino) == file.FolderIno &&
           target.filename() == file.Target;
}

// Whether `path` is the very file the save made as that temporary (a regular file, same device
// and inode), whatever name it has now.
bool IsSavesFile(const fs::path& path, const TJournalFile& file) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           static_cast<std::uint64_t>(info.st_dev) == file.FolderDev &&
           static_cast<std::uint64_t>(info.st_ino) == file.TempIno;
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
    if (!S_ISREG(info.st_mode) || !TrustedOwner(info.st_uid)) {
        message = FileErrorMessage(EACCES);
        return false;
    }
    std::string text;
    if (!ReadRegularFile(journalPath, folder, MaxJournalBytes, text, message)) {
        return false;
    }
    const std::optional<TJournal> journal = ParseJournal(text, FolderTag(folder));
    if (!journal) {
        message = FileErrorMessage(EIO);
        return false;
    }
    TTargets targets;
    if (!ResolveTargets(folder, targets, message)) {
        return false;
    }
    // The links lead elsewhere than when the journal was written (or it was never this
    // folder's): nothing it names is touched, and it stays for the user to look at.
    if (!Describes(targets.Inf, journal->Inf) || !Describes(targets.Nlr, journal->Nlr)) {
        message = FileErrorMessage(EIO);
        return false;
    }
    TCommit commit;
    commit.InfTarget = targets.Inf;
    commit.NlrTarget = targets.Nlr;
    commit.InfTemp = FolderOf(targets.Inf) / journal->Inf.Temp;
    commit.NlrTemp = FolderOf(targets.Nlr) / journal->Nlr.Temp;
    commit.Journal = journalPath;
    commit.Folders = DistinctFolders({folder, FolderOf(targets.Inf), FolderOf(targets.Nlr)});
    commit.OldInf = journal->OldInf;

    if (IsSavesFile(commit.NlrTarget, journal->Nlr)) {
        // The second rename was made: the pair is whole. What is left is cleared.
        RemoveJournalAndTemps(commit, io);
        return true;
    }
    const bool nlrReady =
        IsSavesFile(commit.NlrTemp, journal->Nlr) && Holds(commit.NlrTemp, journal->Nlr);
    const bool infInPlace =
        IsSavesFile(commit.InfTarget, journal->Inf) && Holds(commit.InfTarget, journal->Inf);
    const bool infReady =
        IsSavesFile(commit.InfTemp, journal->Inf) && Holds(commit.InfTemp, journal->Inf);
    if (nlrReady && (infInPlace || infReady)) {
        commit.InfInPlace = infInPlace;
        return CommitPair(commit, io, message);
    }
    // The new pair cannot be finished: back to the old one. Only the save's own "Map0.inf" is
    // ever moved out of the way.
    if (IsSavesFile(commit.InfTarget, journal->Inf) &&
        !UndoInf(commit, std::nullopt, std::nullopt, io)) {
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

    bool Create(const fs::path& folder, std::string_view base, std::string_view tag,
                std::string& message) {
        std::string pattern = (folder / (TempPrefix(base, tag) + "XXXXXX")).string();
        const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0) {
            message = OpenErrorMessage(folder, errno);
            return false;
        }
        m_fd.Reset(fd);
        m_path = pattern;
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
            message = FileErrorMessage(errno);
            return false;
        }
        m_inode = info.st_ino;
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
    ino_t Inode() const { return m_inode; }
    void Release() { m_path.clear(); }

private:
    const TFileIo& m_io;
    TFd m_fd;
    std::string m_path;
    ino_t m_inode = 0;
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
    if (!temp.Create(FolderOf(target), MapInfName, FolderTag(FolderOf(target)), ignored) ||
        !temp.Write(bytes, &info, TargetMode(&info), ignored) || !temp.Rename(target, 0, ignored)) {
        return false;
    }
    temp.Release();
    return true;
}

// Removes the temporary files a killed save left before its journal was in place, and any other
// left behind: files with the temporaries' names, regular, of this user or the superuser. In the
// map folder, which the lock keeps to this save, those of the folder's tag and the untagged ones
// of earlier versions; beside targets elsewhere, only the folder's own: a folder that other
// levels link into holds theirs too, and their saves may be running.
void RemoveLeftovers(const fs::path& folder, const TFileIo& io) {
    const std::string tag = FolderTag(folder);
    if (tag.empty()) {
        return;
    }
    TTargets targets;
    std::string ignored;
    std::vector<fs::path> folders{folder};
    if (ResolveTargets(folder, targets, ignored)) {
        folders.push_back(FolderOf(targets.Inf));
        folders.push_back(FolderOf(targets.Nlr));
    }
    const std::vector<fs::path> distinct = DistinctFolders(folders);
    for (const fs::path& each : distinct) {
        const bool mapFolder = &each == &distinct.front();
        DIR* directory = ::opendir(each.c_str());
        if (!directory) {
            continue;
        }
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(directory)) {
            if (IsTempName(entry->d_name, tag, mapFolder)) {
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

namespace {

// What a save is about to replace, read after the lock and the recovery, for the history.
TReplacedPair ReadReplaced(const TTargets& targets, bool infExists, bool nlrExists) {
    constexpr std::size_t MaxKeptBytes = 1u << 20;
    TReplacedPair pair;
    const auto read = [](const fs::path& target) -> std::optional<std::string> {
        std::string bytes;
        std::string ignored;
        if (!ReadRegularFile(target, FolderOf(target), MaxKeptBytes, bytes, ignored)) {
            return std::nullopt;
        }
        return bytes;
    };
    if (infExists) {
        pair.Inf = read(targets.Inf);
    }
    if (nlrExists) {
        pair.Nlr = read(targets.Nlr);
    }
    return pair;
}

TJournalFile JournalFileOf(const TTempFile& temp, const fs::path& target, std::string_view bytes) {
    TJournalFile file;
    file.Temp = fs::path(temp.Path()).filename().string();
    file.Size = bytes.size();
    file.Sum = Checksum(bytes);
    struct stat folder {};
    if (::stat(FolderOf(target).c_str(), &folder) == 0) {
        file.FolderDev = folder.st_dev;
        file.FolderIno = folder.st_ino;
    }
    file.TempIno = temp.Inode();
    file.Target = target.filename().string();
    return file;
}

} // namespace

TMapFileResult WriteMapFiles(const std::filesystem::path& folder, int width, int height,
                             const TMapGrid<std::uint16_t>& codes, const TFileIo& io,
                             const TBeforeReplace& beforeReplace) {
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
    const fs::path infFolder = FolderOf(targets.Inf);
    const fs::path nlrFolder = FolderOf(targets.Nlr);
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
    if (beforeReplace) {
        beforeReplace(ReadReplaced(targets, infExists, nlrExists));
    }

    const std::string tag = FolderTag(folder);
    const std::string inf = EncodeMapInf(width, height);
    const std::string nlr = EncodeMapNlr(width, height, codes);
    TTempFile infTemp(io);
    TTempFile nlrTemp(io);
    if (!infTemp.Create(infFolder, MapInfName, tag, message) ||
        !infTemp.Write(inf, infExists ? &infInfo : nullptr,
                       TargetMode(infExists ? &infInfo : nullptr), message) ||
        !nlrTemp.Create(nlrFolder, MapNlrName, tag, message) ||
        !nlrTemp.Write(nlr, nlrExists ? &nlrInfo : nullptr,
                       TargetMode(nlrExists ? &nlrInfo : nullptr), message)) {
        return TMapFileResult::Failure(message);
    }

    // The journal: written whole under a temporary name, flushed, then put in place.
    TJournal journal;
    journal.Inf = JournalFileOf(infTemp, targets.Inf, inf);
    journal.Nlr = JournalFileOf(nlrTemp, targets.Nlr, nlr);
    journal.OldInf = infExists;
    const fs::path journalPath = folder / JournalName;
    TTempFile journalTemp(io);
    if (!journalTemp.Create(folder, JournalBase, tag, message) ||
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
