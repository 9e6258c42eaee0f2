#include "map/map_save.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
#include <vector>

// The save protocol and its recovery; the file primitives it stands on (reading, new files, the
// lock, links) are the file layer's (map/file_layer.h).
//
// Sections: names and the journal - targets - committing and recovering - writing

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

// The map folder's tag: its device and inode, hashed, in the names of its save's temporaries. A
// folder that others' levels link into may hold their temporaries too; a save clears only its
// own. Empty when the folder cannot be looked at.
std::string FolderTag(const fs::path& folder) {
    TStat info{};
    if (Stat(folder, info) != 0) {
        return {};
    }
    char text[TagLength + 1];
    std::snprintf(text, sizeof text, "%016" PRIx64,
                  Fnv1a(std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino)));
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
    return owner == CurrentUser() || owner == 0;
}

} // namespace

bool JournalPresent(const fs::path& folder) {
    TStat info{};
    return Lstat(folder / JournalName, info) == 0 || errno != ENOENT;
}

// ---------------------------------------------------------------------------------------------
// Targets

namespace {

struct TTargets {
    fs::path Inf;
    fs::path Nlr;
};

TResult<TTargets> ResolveTargets(const fs::path& folder) {
    MAPEDIT_TRY(inf, ResolveTarget(folder / MapInfName, TFollow::Write));
    MAPEDIT_TRY(nlr, ResolveTarget(folder / MapNlrName, TFollow::Write));
    return TTargets{std::move(inf), std::move(nlr)};
}

// The distinct folders among these, each once.
std::vector<fs::path> DistinctFolders(const std::vector<fs::path>& folders) {
    std::vector<fs::path> result;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> seen;
    for (const fs::path& folder : folders) {
        TStat info{};
        if (Stat(folder, info) != 0) {
            continue;
        }
        const std::pair<std::uint64_t, std::uint64_t> id{info.st_dev, info.st_ino};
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
        SyncFolder(folder, false, io);
    }
}

// Whether `path` is a regular file holding exactly the bytes the journal describes.
bool Holds(const fs::path& path, const TJournalFile& file, const TFileIo& io) {
    const TResult<std::string> contents = ReadMapFile(path, path.parent_path(), file.Size + 1, io);
    return contents && contents->size() == file.Size && Fnv1a(*contents) == file.Sum;
}

// Removes a regular file of the save's (the journal, a temporary); anything else under such a
// name is not the save's to remove.
void RemoveIfPresent(const fs::path& path, const TFileIo& io) {
    TStat info{};
    if (Lstat(path, info) == 0 && S_ISREG(info.st_mode)) {
        io.Unlink(PathText(path).c_str());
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
bool PutBack(const fs::path& target, const std::string& bytes, const TStat& info,
             const TFileIo& io);

// Takes the save's own new "Map0.inf" out of the place of one that did not exist before: back
// under its temporary's name, to go with the temporaries. Nothing is deleted under a target's
// name.
bool MoveBack(const TCommit& commit, const TFileIo& io) {
    const std::string from = PathText(commit.InfTarget);
    const std::string to = PathText(commit.InfTemp);
    if (io.Rename(from.c_str(), to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    const bool unsupported = errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP;
    return unsupported && !Exists(commit.InfTemp) && io.Rename(from.c_str(), to.c_str(), 0) == 0;
}

// Undoes a first rename after the second failed; false when the old "Map0.inf" cannot be had
// back (then the journal stays, for a later recovery).
bool UndoInf(const TCommit& commit, std::optional<TInfMove> move,
             const std::optional<std::pair<std::string, TStat>>& oldInf, const TFileIo& io) {
    const std::string temp = PathText(commit.InfTemp);
    const std::string target = PathText(commit.InfTarget);
    if (!move) {
        // A recovery found the save's "Map0.inf" in place: with an old one, its temporary's name
        // keeps it after the exchange.
        if (!commit.OldInf) {
            return MoveBack(commit, io);
        }
        return Exists(commit.InfTemp) &&
               (io.Rename(temp.c_str(), target.c_str(), RENAME_EXCHANGE) == 0 ||
                io.Rename(temp.c_str(), target.c_str(), 0) == 0);
    }
    switch (*move) {
    case TInfMove::Exchanged:
        return io.Rename(temp.c_str(), target.c_str(), RENAME_EXCHANGE) == 0;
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
TResult<void> CommitPair(const TCommit& commit, const TFileIo& io) {
    std::optional<TInfMove> move;
    std::optional<std::pair<std::string, TStat>> oldInf;
    if (!commit.InfInPlace) {
        TStat info{};
        const bool exists = Lstat(commit.InfTarget, info) == 0;
        const std::string fromText = PathText(commit.InfTemp);
        const std::string toText = PathText(commit.InfTarget);
        const char* from = fromText.c_str();
        const char* to = toText.c_str();
        if (exists && io.Rename(from, to, RENAME_EXCHANGE) == 0) {
            move = TInfMove::Exchanged;
        } else if (exists && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
            const int error = errno;
            RemoveJournalAndTemps(commit, io);
            return Failure(FileErrorMessage(error));
        } else {
            if (exists) {
                // No exchange here: keep the old bytes to put back should the second rename fail.
                TResult<std::string> bytes =
                    ReadMapFile(commit.InfTarget, commit.InfTarget.parent_path(), 1 << 20, io);
                if (bytes) {
                    oldInf.emplace(std::move(bytes).Value(), info);
                }
            }
            if (io.Rename(from, to, 0) != 0) {
                const int error = errno;
                RemoveJournalAndTemps(commit, io);
                return Failure(FileErrorMessage(error));
            }
            move = exists ? TInfMove::Replaced : TInfMove::Created;
        }
    }
    if (io.Rename(PathText(commit.NlrTemp).c_str(), PathText(commit.NlrTarget).c_str(), 0) != 0) {
        const std::string message = FileErrorMessage(errno);
        if (UndoInf(commit, move, oldInf, io)) {
            RemoveJournalAndTemps(commit, io);
        }
        return Failure(message);
    }
    // Durable renames first, then the journal goes, then the old "Map0.inf".
    SyncFolders(commit.Folders, io);
    RemoveJournalAndTemps(commit, io);
    return {};
}

} // namespace

namespace {

// Whether `target`, as the links resolve now, is the file the journal names: the same name in
// the same folder (device and inode).
bool Describes(const fs::path& target, const TJournalFile& file) {
    TStat folder{};
    return Stat(FolderOf(target), folder) == 0 &&
           static_cast<std::uint64_t>(folder.st_dev) == file.FolderDev &&
           static_cast<std::uint64_t>(folder.st_ino) == file.FolderIno &&
           PathText(target.filename()) == file.Target;
}

// Whether `path` is the very file the save made as that temporary (a regular file, same device
// and inode), whatever name it has now.
bool IsSavesFile(const fs::path& path, const TJournalFile& file) {
    TStat info{};
    return Lstat(path, info) == 0 && S_ISREG(info.st_mode) &&
           static_cast<std::uint64_t>(info.st_dev) == file.FolderDev &&
           static_cast<std::uint64_t>(info.st_ino) == file.TempIno;
}

} // namespace

TResult<void> RecoverInterruptedSave(const fs::path& folder, const TFileIo& io) {
    const fs::path journalPath = folder / JournalName;
    TStat info{};
    if (Lstat(journalPath, info) != 0) {
        if (errno == ENOENT) {
            return {};
        }
        return Failure(FileErrorMessage(errno));
    }
    // Only a journal this process may act on: a regular file of a trusted owner.
    if (!S_ISREG(info.st_mode) || !TrustedOwner(info.st_uid)) {
        return Failure(FileErrorMessage(EACCES));
    }
    MAPEDIT_TRY(text, ReadMapFile(journalPath, folder, MaxJournalBytes, io));
    const std::optional<TJournal> journal = ParseJournal(text, FolderTag(folder));
    if (!journal) {
        return Failure(FileErrorMessage(EIO));
    }
    MAPEDIT_TRY(targets, ResolveTargets(folder));
    // The links lead elsewhere than when the journal was written (or it was never this
    // folder's): nothing it names is touched, and it stays for the user to look at.
    if (!Describes(targets.Inf, journal->Inf) || !Describes(targets.Nlr, journal->Nlr)) {
        return Failure(FileErrorMessage(EIO));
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
        return {};
    }
    const bool nlrReady =
        IsSavesFile(commit.NlrTemp, journal->Nlr) && Holds(commit.NlrTemp, journal->Nlr, io);
    const bool infInPlace =
        IsSavesFile(commit.InfTarget, journal->Inf) && Holds(commit.InfTarget, journal->Inf, io);
    const bool infReady =
        IsSavesFile(commit.InfTemp, journal->Inf) && Holds(commit.InfTemp, journal->Inf, io);
    if (nlrReady && (infInPlace || infReady)) {
        commit.InfInPlace = infInPlace;
        return CommitPair(commit, io);
    }
    // The new pair cannot be finished: back to the old one. Only the save's own "Map0.inf" is
    // ever moved out of the way.
    if (IsSavesFile(commit.InfTarget, journal->Inf) &&
        !UndoInf(commit, std::nullopt, std::nullopt, io)) {
        return Failure(FileErrorMessage(EIO));
    }
    RemoveJournalAndTemps(commit, io);
    return {};
}

// ---------------------------------------------------------------------------------------------
// Writing

namespace {

// A temporary file of the save beside its target, named for the save's own (see IsTempName),
// removed unless it was handed on: the file layer's new file with the save's messages.
class TTempFile {
public:
    explicit TTempFile(const TFileIo& io) : m_file(io) {}

    TResult<void> Create(const fs::path& folder, std::string_view base, std::string_view tag) {
        const int error = m_file.Create(AT_FDCWD, PathText(folder / TempPrefix(base, tag)),
                                        TempRandomLength, {}, 0600);
        if (error != 0) {
            return Failure(m_file.Name().empty() ? OpenErrorMessage(folder, error)
                                                 : FileErrorMessage(error));
        }
        return {};
    }

    // Writes the bytes, gives the file its owner and mode, flushes and closes it.
    TResult<void> Write(std::string_view bytes, const TStat* owner, mode_t mode) {
        if (const int error = m_file.Write(bytes); error != 0) {
            return Failure(FileErrorMessage(error));
        }
#ifndef _WIN32
        // Windows: the new file takes the folder's inherited access, as a file the user makes
        // there does; a read-only target refused the save before this.
        const int fd = m_file.Fd();
        if (owner && (owner->st_uid != CurrentUser() || owner->st_gid != CurrentGroup())) {
            // The owner and group where the process may (root), else the group where it may.
            if (::fchown(fd, owner->st_uid, owner->st_gid) != 0) {
                [[maybe_unused]] const int ignored =
                    ::fchown(fd, static_cast<uid_t>(-1), owner->st_gid);
            }
        }
        if (::fchmod(fd, mode) != 0) {
            return Failure(FileErrorMessage(errno));
        }
#else
        static_cast<void>(owner);
        static_cast<void>(mode);
#endif
        if (const int error = m_file.Sync(); error != 0) {
            return Failure(FileErrorMessage(error));
        }
        if (const int error = m_file.Close(); error != 0) {
            return Failure(FileErrorMessage(error));
        }
        return {};
    }

    // Renames the file; it stays this object's to remove under its new name.
    TResult<void> Rename(const fs::path& target, unsigned flags) {
        if (const int error = m_file.Rename(PathText(target), flags); error != 0) {
            return Failure(FileErrorMessage(error));
        }
        return {};
    }

    const std::string& Path() const {
        return m_file.Name();
    }
    std::uint64_t Inode() const {
        return m_file.Inode();
    }
    void Release() {
        m_file.Keep();
    }

private:
    TNewFile m_file;
};

// The mode a replaced file keeps (its permission bits only: never setuid, setgid or sticky),
// or the usual mode of a new file.
mode_t TargetMode(const TStat* existing) {
    if (existing) {
        return existing->st_mode & 0777;
    }
#ifdef _WIN32
    return 0666;
#else
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
#endif
}

// Whether the file system marks the file or folder immutable or append-only: such a target
// cannot be replaced, such a folder cannot lose its temporary files.
bool Unchangeable(const fs::path& path) {
#ifdef _WIN32
    static_cast<void>(path); // Windows has no such marks; a read-only file is refused as such
    return false;
#else
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS, &info) != 0) {
        return false;
    }
    const std::uint64_t flags = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
    return (info.stx_attributes & info.stx_attributes_mask & flags) != 0;
#endif
}

// A target that is write-protected, not a regular file, or unchangeable refuses the save before
// anything is written. The write bits are looked at as well as access(), so a read-only pair is
// respected by root too.
TResult<std::optional<TStat>> CheckTarget(const fs::path& path) {
    TStat info{};
    if (Stat(path, info) != 0) {
        if (errno == ENOENT) {
            return std::optional<TStat>();
        }
        return Failure(OpenErrorMessage(path.parent_path(), errno));
    }
    if (!S_ISREG(info.st_mode)) {
        return Failure(NotRegularMessage(info.st_mode));
    }
    if ((info.st_mode & 0222) == 0 || !MayWrite(path) || Unchangeable(path)) {
        return Failure(FileErrorMessage(EACCES));
    }
    return std::optional<TStat>(info);
}

bool PutBack(const fs::path& target, const std::string& bytes, const TStat& info,
             const TFileIo& io) {
    TTempFile temp(io);
    if (!temp.Create(FolderOf(target), MapInfName, FolderTag(FolderOf(target))).Ok() ||
        !temp.Write(bytes, &info, TargetMode(&info)).Ok() || !temp.Rename(target, 0).Ok()) {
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
    std::vector<fs::path> folders{folder};
    if (const TResult<TTargets> targets = ResolveTargets(folder)) {
        folders.push_back(FolderOf(targets->Inf));
        folders.push_back(FolderOf(targets->Nlr));
    }
    const std::vector<fs::path> distinct = DistinctFolders(folders);
    for (const fs::path& each : distinct) {
        const bool mapFolder = &each == &distinct.front();
        std::vector<std::string> names;
        if (ListFolder(each, names) != 0) {
            continue;
        }
        for (const std::string& name : names) {
            if (!IsTempName(name, tag, mapFolder)) {
                continue;
            }
            const fs::path path = each / PathOf(name);
            TStat info{};
            if (Lstat(path, info) == 0 && S_ISREG(info.st_mode) &&
                (info.st_uid == CurrentUser() || info.st_uid == 0 || CurrentUser() == 0)) {
                io.Unlink(PathText(path).c_str());
            }
        }
    }
}

} // namespace

} // namespace mapedit::detail

namespace mapedit {

using namespace detail;

TResult<void> RecoverMapPair(const std::filesystem::path& folder, const TFileIo& io) {
    if (FolderGone(folder)) {
        return {}; // nothing there to recover
    }
    TFolderLock lock(io);
    MAPEDIT_TRY_VOID(lock.Acquire(folder, true));
    MAPEDIT_TRY_VOID(RecoverInterruptedSave(folder, io));
    RemoveLeftovers(folder, io);
    return {};
}

namespace {

// What a save is about to replace, read after the lock and the recovery, for the history.
TReplacedPair ReadReplaced(const TTargets& targets, bool infExists, bool nlrExists,
                           const TFileIo& io) {
    constexpr std::size_t MaxKeptBytes = 1u << 20;
    TReplacedPair pair;
    const auto read = [&io](const fs::path& target) {
        return ReadMapFile(target, FolderOf(target), MaxKeptBytes, io).TakeValue();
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
    file.Temp = PathText(PathOf(temp.Path()).filename());
    file.Size = bytes.size();
    file.Sum = Fnv1a(bytes);
    TStat folder{};
    if (Stat(FolderOf(target), folder) == 0) {
        file.FolderDev = folder.st_dev;
        file.FolderIno = folder.st_ino;
    }
    file.TempIno = temp.Inode();
    file.Target = PathText(target.filename());
    return file;
}

} // namespace

TResult<void> SaveMapPair(const std::filesystem::path& folder, TMapCodes map, const TFileIo& io,
                          const TBeforeReplace& beforeReplace) {
    if (FolderGone(folder)) {
        return Failure("Invalid filename");
    }
    TFolderLock lock(io);
    MAPEDIT_TRY_VOID(lock.Acquire(folder, true));
    MAPEDIT_TRY_VOID(RecoverInterruptedSave(folder, io));
    RemoveLeftovers(folder, io);

    MAPEDIT_TRY(targets, ResolveTargets(folder));
    const fs::path infFolder = FolderOf(targets.Inf);
    const fs::path nlrFolder = FolderOf(targets.Nlr);
    MAPEDIT_TRY(infInfo, CheckTarget(targets.Inf));
    MAPEDIT_TRY(nlrInfo, CheckTarget(targets.Nlr));
    const bool infExists = infInfo.has_value();
    const bool nlrExists = nlrInfo.has_value();
    const TStat* infOwner = infExists ? &*infInfo : nullptr;
    const TStat* nlrOwner = nlrExists ? &*nlrInfo : nullptr;
    // A folder that lets files be made but not removed or renamed (append-only) would keep the
    // temporaries: refuse before making any.
    for (const fs::path& each : {folder, infFolder, nlrFolder}) {
        if (Unchangeable(each)) {
            return Failure(FileErrorMessage(EPERM));
        }
    }
    if (beforeReplace) {
        beforeReplace(ReadReplaced(targets, infExists, nlrExists, io));
    }

    const std::string tag = FolderTag(folder);
    const std::string inf = EncodeMapInf(map.Width, map.Height);
    const std::string nlr = EncodeMapNlr(map);
    TTempFile infTemp(io);
    TTempFile nlrTemp(io);
    MAPEDIT_TRY_VOID(infTemp.Create(infFolder, MapInfName, tag));
    MAPEDIT_TRY_VOID(infTemp.Write(inf, infOwner, TargetMode(infOwner)));
    MAPEDIT_TRY_VOID(nlrTemp.Create(nlrFolder, MapNlrName, tag));
    MAPEDIT_TRY_VOID(nlrTemp.Write(nlr, nlrOwner, TargetMode(nlrOwner)));

    // The journal: written whole under a temporary name, flushed, then put in place.
    TJournal journal;
    journal.Inf = JournalFileOf(infTemp, targets.Inf, inf);
    journal.Nlr = JournalFileOf(nlrTemp, targets.Nlr, nlr);
    journal.OldInf = infExists;
    const fs::path journalPath = folder / JournalName;
    TTempFile journalTemp(io);
    MAPEDIT_TRY_VOID(journalTemp.Create(folder, JournalBase, tag));
    MAPEDIT_TRY_VOID(journalTemp.Write(EncodeJournal(journal), nullptr, 0644));
    if (io.Rename(journalTemp.Path().c_str(), PathText(journalPath).c_str(), RENAME_NOREPLACE) !=
        0) {
        // Without RENAME_NOREPLACE (some file systems) a plain rename, as long as no journal is
        // there, which the lock and the recovery above ensure.
        const int error = errno;
        const bool unsupported = error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
        if (!unsupported || Exists(journalPath)) {
            return Failure(FileErrorMessage(unsupported ? EEXIST : error));
        }
        MAPEDIT_TRY_VOID(journalTemp.Rename(journalPath, 0));
    }
    journalTemp.Release();

    TCommit commit;
    commit.InfTarget = targets.Inf;
    commit.NlrTarget = targets.Nlr;
    commit.InfTemp = PathOf(infTemp.Path());
    commit.NlrTemp = PathOf(nlrTemp.Path());
    commit.Journal = journalPath;
    commit.Folders = DistinctFolders({folder, infFolder, nlrFolder});
    commit.OldInf = infExists;
    // The temporaries and the journal are durable before the first rename.
    SyncFolders(commit.Folders, io);
    infTemp.Release();
    nlrTemp.Release();
    return CommitPair(commit, io);
}

} // namespace mapedit
