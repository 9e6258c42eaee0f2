#include "map/history.h"

#include "map/file_descriptor.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

// Sections: where the history lives - names and checksums - records - files - the folder's
// flush - the history - saving

namespace mapedit {

namespace {

// A kept file is never larger than this: "Map0.nlr" of the largest map is 20,480 bytes, and the
// game reads no more of a file than its size asks for.
constexpr std::size_t MaxKeptFileBytes = 1u << 20;
constexpr std::size_t MaxSnapshotBytes = 2 * MaxKeptFileBytes + std::size_t{64} * 1024;
constexpr std::string_view Magic = "mapedit snapshot 1";
constexpr std::string_view SnapshotExtension = ".snapshot";
constexpr std::string_view AutosaveExtension = ".autosave";
constexpr std::string_view TempPrefix = ".tmp-";

std::string SystemError(int error) {
    return std::strerror(error);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Where the history lives

std::optional<std::filesystem::path> HistoryFolderFrom(const char* xdgStateHome, const char* home,
                                                       std::string& message) {
    // Relative values are ignored, as the XDG rules ask: a relative state folder would put the
    // history wherever the editor happens to be started.
    const std::filesystem::path tail = std::filesystem::path("mapedit") / "history";
    if (xdgStateHome && xdgStateHome[0] == '/') {
        return std::filesystem::path(xdgStateHome).lexically_normal() / tail;
    }
    std::filesystem::path homePath;
    if (home && home[0] == '/') {
        homePath = home;
    } else if (const passwd* user = ::getpwuid(::getuid());
               user && user->pw_dir && user->pw_dir[0] == '/') {
        homePath = user->pw_dir;
    } else {
        message = "no home folder for the history (HOME is not an absolute path)";
        return std::nullopt;
    }
    return homePath.lexically_normal() / ".local" / "state" / tail;
}

std::optional<std::filesystem::path> DefaultHistoryFolder(std::string& message) {
    return HistoryFolderFrom(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"), message);
}

std::string_view SnapshotReasonName(TSnapshotReason reason) {
    switch (reason) {
    case TSnapshotReason::Overwritten:
        return "overwritten";
    case TSnapshotReason::Discarded:
        return "discarded";
    case TSnapshotReason::Autosave:
        return "autosave";
    }
    return "unknown";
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
// Names and checksums
//
// A snapshot's name says all that finding, ordering, pruning and comparing need, so none of
// them reads a file: "<sequence>-<folder hash>-<content hash>.snapshot" (or ".autosave"), the
// sequence 10 decimal digits counting up, the hashes 16 hex digits.

std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t hash = 14695981039346656037ull) {
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::uint64_t ContentHash(std::string_view inf, std::string_view nlr) {
    // The length of "Map0.inf" goes in too, so bytes moved from one file to the other differ.
    return Fnv1a(nlr, Fnv1a(std::to_string(inf.size()) + ":", Fnv1a(inf)));
}

struct TName {
    std::uint64_t Sequence = 0;
    std::uint64_t FolderHash = 0;
    std::uint64_t ContentHash = 0;
    bool Autosave = false;
    std::string File;
};

std::string Hex16(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

std::string FormatName(const TName& name) {
    char sequence[21];
    std::snprintf(sequence, sizeof sequence, "%010llu",
                  static_cast<unsigned long long>(name.Sequence));
    std::string file = sequence;
    file += "-" + Hex16(name.FolderHash) + "-" + Hex16(name.ContentHash);
    file += name.Autosave ? AutosaveExtension : SnapshotExtension;
    return file;
}

bool ParseDigits(std::string_view text, int base, std::uint64_t& value) {
    value = 0;
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        }
        if (digit < 0) {
            return false;
        }
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    return !text.empty();
}

std::optional<TName> ParseName(std::string_view file) {
    TName name;
    if (file.ends_with(SnapshotExtension)) {
        file.remove_suffix(SnapshotExtension.size());
    } else if (file.ends_with(AutosaveExtension)) {
        file.remove_suffix(AutosaveExtension.size());
        name.Autosave = true;
    } else {
        return std::nullopt;
    }
    if (file.size() != 10 + 1 + 16 + 1 + 16 || file[10] != '-' || file[27] != '-' ||
        !ParseDigits(file.substr(0, 10), 10, name.Sequence) ||
        !ParseDigits(file.substr(11, 16), 16, name.FolderHash) ||
        !ParseDigits(file.substr(28, 16), 16, name.ContentHash)) {
        return std::nullopt;
    }
    name.File = FormatName(name);
    return name;
}

// The snapshots in the folder, newest first; an unreadable folder gives an error number.
std::vector<TName> ScanNames(const std::filesystem::path& folder, int& error) {
    std::vector<TName> names;
    error = 0;
    DIR* directory = ::opendir(folder.c_str());
    if (!directory) {
        error = errno;
        return names;
    }
    while (const dirent* entry = ::readdir(directory)) {
        if (std::optional<TName> name = ParseName(entry->d_name)) {
            names.push_back(std::move(*name));
        }
    }
    ::closedir(directory);
    std::sort(names.begin(), names.end(),
              [](const TName& a, const TName& b) { return a.Sequence > b.Sequence; });
    return names;
}

// ---------------------------------------------------------------------------------------------
// Records

// The working folder's path goes on one line: backslashes and control characters are escaped.
std::string EscapeLine(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            escaped += "\\\\";
        } else if (byte < 32 || byte == 127) {
            char code[5];
            std::snprintf(code, sizeof code, "\\x%02x", byte);
            escaped += code;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::optional<std::string> UnescapeLine(std::string_view text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            plain += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '\\') {
            plain += '\\';
            ++i;
            continue;
        }
        std::uint64_t byte = 0;
        if (i + 3 < text.size() && text[i + 1] == 'x' &&
            ParseDigits(text.substr(i + 2, 2), 16, byte)) {
            plain += static_cast<char>(byte);
            i += 3;
            continue;
        }
        return std::nullopt;
    }
    return plain;
}

std::string IsoTime(std::int64_t timeMs) {
    const std::time_t seconds = static_cast<std::time_t>(timeMs / 1000);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(timeMs % 1000));
    return text;
}

// What a listing shows of a pair: its size, when "Map0.inf" holds a loadable one, and the
// number of non-zero codes among its cells.
void DescribePair(std::string_view inf, std::string_view nlr, int& width, int& height,
                  int& objects) {
    width = height = objects = 0;
    const TMapLoadResult map = ParseMapPair(inf, nlr);
    if (!map.Map) {
        return;
    }
    width = map.Map->Width;
    height = map.Map->Height;
    objects = static_cast<int>(
        std::count_if(map.Map->Codes.begin(), map.Map->Codes.end(), [](auto c) { return c != 0; }));
}

std::string EncodeSnapshot(const TSnapshotInfo& info, std::string_view inf, std::string_view nlr) {
    std::string text;
    text.reserve(256 + info.Folder.size() + inf.size() + nlr.size());
    text += Magic;
    text += "\ntime ";
    text += std::to_string(info.TimeMs);
    text += " ";
    text += info.Time;
    text += "\nreason ";
    text += info.Reason;
    text += "\nfolder ";
    text += EscapeLine(info.Folder);
    text += "\nsize " + std::to_string(info.Width) + " " + std::to_string(info.Height);
    text += "\nobjects " + std::to_string(info.Objects);
    text += "\ninf " + std::to_string(inf.size());
    text += "\nnlr " + std::to_string(nlr.size());
    text += "\nchecksum " + Hex16(ContentHash(inf, nlr));
    text += "\n\n";
    text += inf;
    text += nlr;
    return text;
}

bool ParseInt(std::string_view text, std::int64_t& value) {
    bool negative = !text.empty() && text.front() == '-';
    if (negative) {
        text.remove_prefix(1);
    }
    std::uint64_t magnitude = 0;
    if (text.size() > 18 || !ParseDigits(text, 10, magnitude)) {
        return false;
    }
    value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

// Reads a whole snapshot back; false when it is not one, or not whole.
bool DecodeSnapshot(std::string_view bytes, TSnapshotInfo& info, std::string& inf,
                    std::string& nlr) {
    const std::size_t end = bytes.find("\n\n");
    if (end == std::string_view::npos) {
        return false;
    }
    std::string_view header = bytes.substr(0, end + 1);
    const std::string_view body = bytes.substr(end + 2);
    std::int64_t infBytes = -1;
    std::int64_t nlrBytes = -1;
    std::uint64_t checksum = 0;
    bool first = true;
    while (!header.empty()) {
        const std::size_t lineEnd = header.find('\n');
        const std::string_view line = header.substr(0, lineEnd);
        header.remove_prefix(lineEnd + 1);
        if (first) {
            if (line != Magic) {
                return false;
            }
            first = false;
            continue;
        }
        const std::size_t space = line.find(' ');
        const std::string_view key = line.substr(0, space);
        const std::string_view value =
            space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
        std::int64_t number = 0;
        if (key == "time") {
            const std::size_t gap = value.find(' ');
            if (!ParseInt(value.substr(0, gap), info.TimeMs)) {
                return false;
            }
            info.Time = IsoTime(info.TimeMs);
        } else if (key == "reason") {
            info.Reason = value;
        } else if (key == "folder") {
            std::optional<std::string> folder = UnescapeLine(value);
            if (!folder) {
                return false;
            }
            info.Folder = std::move(*folder);
        } else if (key == "inf" && ParseInt(value, number)) {
            infBytes = number;
        } else if (key == "nlr" && ParseInt(value, number)) {
            nlrBytes = number;
        } else if (key == "checksum" && value.size() == 16) {
            ParseDigits(value, 16, checksum);
        }
    }
    if (infBytes < 0 || nlrBytes < 0 ||
        body.size() !=
            static_cast<std::uint64_t>(infBytes) + static_cast<std::uint64_t>(nlrBytes)) {
        return false;
    }
    inf = body.substr(0, static_cast<std::size_t>(infBytes));
    nlr = body.substr(static_cast<std::size_t>(infBytes));
    if (ContentHash(inf, nlr) != checksum) {
        return false;
    }
    // Size and objects are worked out from the pair itself rather than trusted from the text.
    DescribePair(inf, nlr, info.Width, info.Height, info.Objects);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Files

using detail::TFd;

// Reads a regular file of at most `limit` bytes. Never blocks on a FIFO or a device and never
// follows a link at the last step when `noFollow` is set. `missing` tells a file that is not
// there from one that cannot be read.
bool ReadRegularFile(const std::filesystem::path& path, std::size_t limit, bool noFollow,
                     std::string& bytes, bool& missing, int& error) {
    bytes.clear();
    missing = false;
    error = 0;
    TFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (noFollow ? O_NOFOLLOW : 0)));
    if (fd.Get() < 0) {
        error = errno;
        missing = error == ENOENT;
        return false;
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) {
        error = errno;
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = EINVAL;
        return false;
    }
    char chunk[65536];
    while (bytes.size() < limit) {
        const ssize_t got = ::read(fd.Get(), chunk, std::min(sizeof chunk, limit - bytes.size()));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = errno;
            return false;
        }
        if (got == 0) {
            break;
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return true;
}

bool ReadSnapshotFile(const std::filesystem::path& folder, const TName& name, TSnapshotInfo& info,
                      std::string& inf, std::string& nlr) {
    std::string bytes;
    bool missing = false;
    int error = 0;
    if (!ReadRegularFile(folder / name.File, MaxSnapshotBytes, true, bytes, missing, error)) {
        return false;
    }
    info.File = name.File;
    return DecodeSnapshot(bytes, info, inf, nlr);
}

// Makes the history folder and its parents, the new ones private to the user.
bool MakeFolder(const std::filesystem::path& folder, std::string& message) {
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) {
        return true;
    }
    std::filesystem::path partial;
    for (const std::filesystem::path& part : folder) {
        partial /= part;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            message =
                "cannot make the history folder " + folder.string() + ": " + SystemError(errno);
            return false;
        }
    }
    if (!std::filesystem::is_directory(folder, error)) {
        message = "cannot make the history folder " + folder.string() + ": " + SystemError(ENOTDIR);
        return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The background writer
//
// A snapshot's own bytes are flushed before it gets its name; the name itself is made durable
// by flushing the folder, which costs a second wait on the disk. A thread of its own does that,
// coalescing every request made while it was busy into one flush, and writes the snapshots
// handed to it with TakeSnapshotLater, in order. It finishes everything before it ends.

class THistory::TWorker {
public:
    TWorker(std::filesystem::path folder, int (*fsync)(int))
        : m_folder(std::move(folder)), m_fsync(fsync) {}
    TWorker(const TWorker&) = delete;
    TWorker& operator=(const TWorker&) = delete;
    ~TWorker() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

    void RequestFolderSync() {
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

    // Runs `job` on the thread; false when no thread can be started (the caller runs it).
    bool Post(std::function<void()> job) {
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

    void Wait() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_jobs.empty() && !m_pending && !m_busy; });
    }

    void AddFailure(std::string message) {
        std::lock_guard lock(m_mutex);
        m_failures.push_back(std::move(message));
    }

    std::vector<std::string> TakeFailures() {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_failures, {});
    }

private:
    // Called with the mutex held.
    bool Start() {
        if (m_thread.joinable()) {
            return true;
        }
        try {
            m_thread = std::thread([this] { Run(); });
            return true;
        } catch (...) {
            return false;
        }
    }

    void SyncNow() {
        TFd fd(::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (fd.Get() >= 0) {
            m_fsync(fd.Get());
        }
    }

    void Run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return !m_jobs.empty() || m_pending || m_stop; });
            if (!m_jobs.empty()) {
                std::function<void()> job = std::move(m_jobs.front());
                m_jobs.erase(m_jobs.begin());
                m_busy = true;
                lock.unlock();
                job(); // asks for the folder's flush itself
                lock.lock();
                m_busy = false;
                m_changed.notify_all();
                continue;
            }
            if (!m_pending) {
                return; // stopped, with nothing left to do
            }
            m_pending = false;
            m_busy = true;
            lock.unlock();
            SyncNow();
            lock.lock();
            m_busy = false;
            m_changed.notify_all();
        }
    }

    std::filesystem::path m_folder;
    int (*m_fsync)(int);
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::function<void()>> m_jobs;
    std::vector<std::string> m_failures;
    bool m_pending = false;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread;
};

// ---------------------------------------------------------------------------------------------
// The history

THistory::THistory(std::filesystem::path folder, TClock clock, const TFileIo& io)
    : m_folder(std::move(folder)), m_clock(std::move(clock)), m_io(io),
      m_worker(std::make_unique<TWorker>(m_folder, io.Fsync)) {}

THistory::~THistory() = default;

void THistory::Flush() {
    m_worker->Wait();
}

std::vector<std::string> THistory::TakeFailures() {
    return m_worker->TakeFailures();
}

THistoryResult THistory::TakeSnapshotLater(TSnapshotReason reason,
                                           const std::filesystem::path& workingFolder, int width,
                                           int height, const TMapGrid<std::uint16_t>& codes) {
    try {
        // Everything the editor's state gives is taken now; the thread only writes.
        auto inf = std::make_shared<const std::string>(EncodeMapInf(width, height));
        auto nlr = std::make_shared<const std::string>(EncodeMapNlr(width, height, codes));
        const std::filesystem::path folder = AbsoluteWorkingFolder(workingFolder);
        const std::chrono::system_clock::time_point time = m_clock();
        auto job = [this, reason, folder, time, inf, nlr] {
            THistoryResult result = Store(reason, folder, *inf, *nlr, time);
            if (!result.Ok) {
                m_worker->AddFailure(std::move(result.Message));
            }
        };
        if (!m_worker->Post(job)) {
            return Store(reason, folder, *inf, *nlr, time);
        }
        return THistoryResult::Kept();
    } catch (const std::exception& error) {
        return THistoryResult::Failure(std::string("cannot keep the map in the history: ") +
                                       error.what());
    }
}

THistoryResult THistory::TakeSnapshot(TSnapshotReason reason,
                                      const std::filesystem::path& workingFolder, int width,
                                      int height, const TMapGrid<std::uint16_t>& codes) {
    try {
        return TakeSnapshotOfPair(reason, workingFolder, EncodeMapInf(width, height),
                                  EncodeMapNlr(width, height, codes));
    } catch (const std::exception& error) {
        return THistoryResult::Failure(std::string("cannot keep the map in the history: ") +
                                       error.what());
    }
}

namespace {

// Writes `bytes` to a new temporary file in `folder`, flushes it and links it as `file`; false
// with errno's message. EEXIST means the name was taken by another writer meanwhile.
bool WriteSnapshotFile(const std::filesystem::path& folder, const std::string& file,
                       std::string_view bytes, const TFileIo& io, int& error) {
    std::string temp = (folder / (std::string(TempPrefix) + "XXXXXX")).string();
    TFd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.Get() < 0) {
        error = errno;
        return false;
    }
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        const ssize_t wrote = io.Write(fd.Get(), bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            error = wrote == 0 ? ENOSPC : errno;
            ok = false;
        } else {
            done += static_cast<std::size_t>(wrote);
        }
    }
    if (ok && io.Fsync(fd.Get()) != 0) {
        error = errno;
        ok = false;
    }
    if (fd.Close() != 0 && ok) {
        error = errno;
        ok = false;
    }
    // A link, not a rename: it never replaces a snapshot another writer named the same.
    if (ok && ::link(temp.c_str(), (folder / file).c_str()) != 0) {
        error = errno;
        ok = false;
    }
    ::unlink(temp.c_str());
    return ok;
}

// Whether the kept snapshot `name` holds exactly this folder and pair.
bool SameSnapshot(const std::filesystem::path& history, const TName& name,
                  const std::string& folder, std::string_view inf, std::string_view nlr) {
    TSnapshotInfo info;
    std::string keptInf;
    std::string keptNlr;
    return ReadSnapshotFile(history, name, info, keptInf, keptNlr) && info.Folder == folder &&
           keptInf == inf && keptNlr == nlr;
}

// Removes what a crash or a full disk left: temporary files older than ten minutes (younger
// ones may be another editor's snapshot being written).
void RemoveStaleTemporaries(const std::filesystem::path& folder) {
    DIR* directory = ::opendir(folder.c_str());
    if (!directory) {
        return;
    }
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(directory)) {
        const std::string_view file = entry->d_name;
        struct stat info {};
        if (file.starts_with(TempPrefix) &&
            ::fstatat(::dirfd(directory), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && now - info.st_mtime > 600) {
            ::unlinkat(::dirfd(directory), entry->d_name, 0);
        }
    }
    ::closedir(directory);
}

} // namespace

THistoryResult THistory::TakeSnapshotOfPair(TSnapshotReason reason,
                                            const std::filesystem::path& workingFolder,
                                            std::string_view inf, std::string_view nlr) {
    return Store(reason, workingFolder, inf, nlr, m_clock());
}

THistoryResult THistory::Store(TSnapshotReason reason, const std::filesystem::path& workingFolder,
                               std::string_view inf, std::string_view nlr,
                               std::chrono::system_clock::time_point now) {
    // Runs on the caller's thread or the worker's: it keeps no state of its own, and two writers
    // (threads or editors) never take the same name.
    try {
        std::string message;
        if (!MakeFolder(m_folder, message)) {
            return THistoryResult::Failure(message);
        }
        const std::string folder = AbsoluteWorkingFolder(workingFolder).string();
        const bool autosave = reason == TSnapshotReason::Autosave;
        TName name;
        name.FolderHash = Fnv1a(folder);
        name.ContentHash = ContentHash(inf, nlr);
        name.Autosave = autosave;

        int error = 0;
        const std::vector<TName> names = ScanNames(m_folder, error);
        if (error != 0) {
            return THistoryResult::Failure("cannot read the history folder " + m_folder.string() +
                                           ": " + SystemError(error));
        }
        // The newest snapshot of the same kind from the same folder: the one this one would only
        // repeat. Autosaves are compared with the folder's autosave, others with the others.
        std::vector<TName> olderAutosaves;
        bool compared = false;
        for (const TName& kept : names) {
            if (kept.Autosave != autosave || kept.FolderHash != name.FolderHash) {
                continue;
            }
            if (!compared) {
                compared = true;
                if (kept.ContentHash == name.ContentHash &&
                    SameSnapshot(m_folder, kept, folder, inf, nlr)) {
                    return THistoryResult::NothingNew();
                }
            }
            if (autosave) {
                olderAutosaves.push_back(kept);
            }
        }

        TSnapshotInfo info;
        info.TimeMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
        info.Time = IsoTime(info.TimeMs);
        info.Reason = SnapshotReasonName(reason);
        info.Folder = folder;
        DescribePair(inf, nlr, info.Width, info.Height, info.Objects);
        const std::string bytes = EncodeSnapshot(info, inf, nlr);

        name.Sequence = names.empty() ? 1 : names.front().Sequence + 1;
        for (int attempt = 0;; ++attempt) {
            name.File = FormatName(name);
            if (WriteSnapshotFile(m_folder, name.File, bytes, m_io, error)) {
                break;
            }
            if (error != EEXIST || attempt >= 100) {
                return THistoryResult::Failure("cannot write a snapshot into " + m_folder.string() +
                                               ": " + SystemError(error));
            }
            ++name.Sequence; // another editor took this number meanwhile
        }
        m_worker->RequestFolderSync();

        // The folder's earlier autosave goes once the new one is whole; a name whose folder
        // hash only collides with ours belongs to another folder and stays.
        for (const TName& old : olderAutosaves) {
            TSnapshotInfo oldInfo;
            std::string oldInf;
            std::string oldNlr;
            if (!ReadSnapshotFile(m_folder, old, oldInfo, oldInf, oldNlr) ||
                oldInfo.Folder == folder) {
                ::unlink((m_folder / old.File).c_str());
            }
        }
        if (!autosave) {
            int kept = 1;
            for (const TName& old : names) {
                if (!old.Autosave && ++kept > MaxSnapshots) {
                    ::unlink((m_folder / old.File).c_str());
                }
            }
            RemoveStaleTemporaries(m_folder);
        }
        return THistoryResult::Kept();
    } catch (const std::exception& error) {
        return THistoryResult::Failure(std::string("cannot keep the map in the history: ") +
                                       error.what());
    }
}

THistoryResult THistory::RemoveAutosave(const std::filesystem::path& workingFolder) {
    m_worker->Wait(); // an autosave still queued would come back after the removal
    try {
        const std::string folder = AbsoluteWorkingFolder(workingFolder).string();
        const std::uint64_t folderHash = Fnv1a(folder);
        int error = 0;
        const std::vector<TName> names = ScanNames(m_folder, error);
        if (error == ENOENT || error == ENOTDIR) {
            return THistoryResult::NothingNew(); // no history folder: no autosave either
        }
        if (error != 0) {
            return THistoryResult::Failure("cannot read the history folder " + m_folder.string() +
                                           ": " + SystemError(error));
        }
        THistoryResult result = THistoryResult::NothingNew();
        for (const TName& name : names) {
            if (!name.Autosave || name.FolderHash != folderHash) {
                continue;
            }
            TSnapshotInfo info;
            std::string inf;
            std::string nlr;
            if (ReadSnapshotFile(m_folder, name, info, inf, nlr) && info.Folder != folder) {
                continue;
            }
            if (::unlink((m_folder / name.File).c_str()) != 0 && errno != ENOENT) {
                result = THistoryResult::Failure("cannot remove the autosave " +
                                                 (m_folder / name.File).string() + ": " +
                                                 SystemError(errno));
            } else if (result.Ok) {
                result = THistoryResult::Kept();
            }
        }
        return result;
    } catch (const std::exception& error) {
        return THistoryResult::Failure(std::string("cannot remove the autosave: ") + error.what());
    }
}

TSnapshotList THistory::List() const {
    m_worker->Wait();
    TSnapshotList list;
    try {
        int error = 0;
        const std::vector<TName> names = ScanNames(m_folder, error);
        if (error == ENOENT) {
            return list; // nothing kept yet
        }
        if (error != 0) {
            list.Ok = false;
            list.Message =
                "cannot read the history folder " + m_folder.string() + ": " + SystemError(error);
            return list;
        }
        for (const TName& name : names) {
            TSnapshotInfo info;
            std::string inf;
            std::string nlr;
            if (ReadSnapshotFile(m_folder, name, info, inf, nlr)) {
                info.Number = static_cast<int>(list.Snapshots.size()) + 1;
                list.Snapshots.push_back(std::move(info));
            }
        }
    } catch (const std::exception& error) {
        list.Ok = false;
        list.Message = std::string("cannot list the history: ") + error.what();
    }
    return list;
}

TSnapshotContents THistory::Read(int number) const {
    TSnapshotContents contents;
    TSnapshotList list = List();
    if (!list.Ok) {
        contents.Message = list.Message;
        return contents;
    }
    if (number < 1 || number > static_cast<int>(list.Snapshots.size())) {
        contents.Message = "no snapshot " + std::to_string(number) + " in the history (" +
                           std::to_string(list.Snapshots.size()) + " kept)";
        return contents;
    }
    const TSnapshotInfo& wanted = list.Snapshots[static_cast<std::size_t>(number) - 1];
    std::optional<TName> name = ParseName(wanted.File);
    TSnapshotInfo info;
    if (!name || !ReadSnapshotFile(m_folder, *name, info, contents.Inf, contents.Nlr)) {
        contents.Message = "snapshot " + std::to_string(number) + " can no longer be read";
        return contents;
    }
    info.Number = number;
    contents.Map = ParseMapPair(contents.Inf, contents.Nlr);
    contents.Info = std::move(info);
    return contents;
}

// ---------------------------------------------------------------------------------------------
// Saving

THistorySaveResult SaveMapWithHistory(const std::filesystem::path& folder, int width, int height,
                                      const TMapGrid<std::uint16_t>& codes, THistory& history,
                                      const TFileIo& io) {
    THistorySaveResult result;
    result.History = THistoryResult::NothingNew();
    std::string newInf;
    std::string newNlr;
    try {
        newInf = EncodeMapInf(width, height);
        newNlr = EncodeMapNlr(width, height, codes);
    } catch (const std::exception& error) {
        result.History = THistoryResult::Failure(
            std::string("cannot keep the replaced map in the history: ") + error.what());
    }
    // The old pair is read by the save itself, with the folder locked and an interrupted save
    // finished: a second writer or a half-made pair cannot come between the snapshot and the
    // replacement, and a save refused before that point keeps nothing.
    const auto keep = [&](const TReplacedPair& old) {
        if ((!old.Inf && !old.Nlr) || !result.History.Ok) {
            return;
        }
        try {
            const std::string oldInf = old.Inf.value_or(std::string());
            const std::string oldNlr = old.Nlr.value_or(std::string());
            if (oldInf == newInf && oldNlr == newNlr) {
                return;
            }
            result.History =
                history.TakeSnapshotOfPair(TSnapshotReason::Overwritten, folder, oldInf, oldNlr);
            if (result.History.Stored) {
                history.Flush(); // the old pair's name is on disk before the pair is replaced
            }
        } catch (const std::exception& error) {
            result.History = THistoryResult::Failure(
                std::string("cannot keep the replaced map in the history: ") + error.what());
        }
    };
    result.Save = WriteMapFiles(folder, width, height, codes, io, keep);
    return result;
}

} // namespace mapedit
