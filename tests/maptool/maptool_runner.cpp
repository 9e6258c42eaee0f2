/*
 * Runs a program for a test as a child process, hands back its exit status and what it printed,
 * and prepares and reads the files such tests work on. RunProgram has one body for Windows and one
 * for POSIX. Both send the child's output to two temporary files, wait for it to end, then read
 * them through ReadBytes and delete them; with files, unlike pipes, a child that prints much
 * cannot block while the parent waits. MakeMap and WriteTestPair put a map on disk, and
 * ReadPairBytes takes its bytes for comparison.
 */
#include "maptool_runner.h"

#include <cstdlib>
#include <random>
#ifdef _WIN32
#include <cwchar>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; it must stand outside the namespace to name the C
// library's variable.
extern char** environ;
#endif

namespace mapedit::testing {

#ifdef _WIN32

// Windows: one command line, quoted as the C runtime splits it; the environment as a block of
// wide strings; standard input from NUL and the output to files, through inherited handles. The
// history's XDG_STATE_HOME is Linux's; maptool on Windows keeps its history in LOCALAPPDATA, under
// the same "mapedit\\history", so the tests' state folder is given as that.
std::wstring Widen(const std::string& text) {
    // Going through a u8string makes the path conversion read the bytes as UTF-8 rather than in
    // the system's code page.
    return std::filesystem::path(std::u8string(text.begin(), text.end())).wstring();
}

std::wstring Quoted(const std::wstring& arg) {
    // An empty argument must still be quoted, or it would vanish from the command line.
    // Backslashes alone need no quotes, as they are literal unless a quote follows them.
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) {
        return arg;
    }
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled and one more escapes the quote: one backslash and
        // a quote become three backslashes and a quote. Before other characters the count stays as
        // it was.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // Trailing backslashes are doubled because the closing quote comes next; a single one would
    // escape it and run this argument into the following one.
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

TRun RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                const std::map<std::string, std::string>& environment) {
    std::map<std::wstring, std::wstring> overrides;
    for (const auto& [name, value] : environment) {
        overrides[Widen(name == "XDG_STATE_HOME" ? "LOCALAPPDATA" : name)] = Widen(value);
    }
    std::wstring block;
    if (wchar_t* inherited = ::GetEnvironmentStringsW()) {
        for (const wchar_t* entry = inherited; *entry; entry += std::wcslen(entry) + 1) {
            const std::wstring text = entry;
            // The search starts at 1 because Windows keeps per-drive folders in entries that begin
            // with an equals sign: "=C:=C:\dir" gives the name "=C:", not an empty one.
            const std::wstring name = text.substr(0, text.find(L'=', 1));
            if (!overrides.contains(name)) {
                block += text + L'\0';
            }
        }
        ::FreeEnvironmentStringsW(inherited);
    }
    for (const auto& [name, value] : overrides) {
        block += name + L"=" + value + L'\0';
    }
    // Each entry ends with its own null; this extra one ends the block.
    block += L'\0';
    // The program's path is the build machine's: the program itself lies beside this one.
    std::vector<std::wstring> args;
    for (const std::string& arg : argv) {
        args.push_back(Widen(arg));
    }
    std::error_code missing;
    // The error_code overload reports a failed lookup as "not there" instead of throwing. A
    // relative path is looked up from this process's current folder, not from `folder`.
    if (!args.empty() && !std::filesystem::exists(args[0], missing)) {
        wchar_t self[MAX_PATH] = {};
        ::GetModuleFileNameW(nullptr, self, MAX_PATH);
        args[0] =
            (std::filesystem::path(self).parent_path() / std::filesystem::path(args[0]).filename())
                .wstring();
    }
    std::wstring line;
    for (const std::wstring& arg : args) {
        line += (line.empty() ? L"" : L" ") + Quoted(arg);
    }
    // A name per run: Windows may still be removing the last run's files.
    static int runs = 0;
    const std::filesystem::path out = std::filesystem::temp_directory_path() /
                                      ("maptool-run-" + std::to_string(::GetCurrentProcessId()) +
                                       "-" + std::to_string(runs++) + ".out");
    const std::filesystem::path err = std::filesystem::path(out).concat(".err");
    // TRUE makes the handles inheritable; without it the child could not use them, even though
    // CreateProcessW is told to pass handles on.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const auto open = [&inherit](const std::filesystem::path& path, bool write) {
        return ::CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = open(L"NUL", false);
    startup.hStdOutput = open(out, true);
    startup.hStdError = open(err, true);
    PROCESS_INFORMATION process{};
    TRun run;
    // CreateProcessW may write into the command line, hence the mutable buffer. The Unicode flag
    // is needed because the block holds wide strings. If the start fails, Status stays -1.
    if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                         CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, block.data(),
                         folder.c_str(), &startup, &process)) {
        ::WaitForSingleObject(process.hProcess, INFINITE);
        DWORD status = 0;
        if (::GetExitCodeProcess(process.hProcess, &status)) {
            run.Status = static_cast<int>(status);
        }
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
    // The parent's handles are closed before the files are removed: they were opened without
    // delete sharing, so removal would fail while they are open.
    for (const HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
        ::CloseHandle(handle);
    }
    // A Windows program's text output ends its lines with CR LF; the tests compare lines.
    const auto lines = [](std::string text) {
        for (std::size_t at = text.find("\r\n"); at != std::string::npos;
             at = text.find("\r\n", at)) {
            // Only the CR goes, so `at` then stands on the LF and the search moves on. CR CR LF
            // therefore becomes CR LF: one CR is dropped per line end.
            text.erase(at, 1);
        }
        return text;
    };
    run.Out = lines(ReadBytes(out));
    run.Err = lines(ReadBytes(err));
    std::error_code ignored;
    std::filesystem::remove(out, ignored);
    std::filesystem::remove(err, ignored);
    return run;
}

#else

TRun RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                const std::map<std::string, std::string>& environment) {
    const std::filesystem::path out = std::filesystem::temp_directory_path() /
                                      ("maptool-run-" + std::to_string(::getpid()) + ".out");
    const std::filesystem::path err = out.string() + ".err";
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable) {
        const std::string entry = *variable;
        // Inherited entries that the caller overrides are left out, so that no name appears twice
        // with the old value first.
        if (!environment.contains(entry.substr(0, entry.find('=')))) {
            variables.push_back(entry);
        }
    }
    for (const auto& [name, value] : environment) {
        variables.push_back(name + "=" + value);
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    std::vector<char*> env;
    env.reserve(variables.size() + 1);
    // `env` points into these strings, so `variables` must be complete by now and must not change
    // until execve has used them.
    for (std::string& variable : variables) {
        env.push_back(variable.data());
    }
    env.push_back(nullptr);

    // The argument and environment lists are built before the fork, which leaves the child with
    // plain system calls and no memory allocation.
    const pid_t child = ::fork();
    if (child == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The files are opened before chdir, so a relative temporary path still means the parent's
        // folder. A relative argv[0], however, is resolved from `folder`, as execve runs after it
        // and does not search PATH. A failed setup or execve shows up as status 127.
        if (in < 0 || o < 0 || e < 0 || ::dup2(in, 0) < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0 ||
            ::chdir(folder.c_str()) != 0) {
            ::_exit(127);
        }
        ::execve(args[0], args.data(), env.data());
        ::_exit(127);
    }
    TRun run;
    int status = 0;
    // The check on `child` matters: after a failed fork it is -1, and waitpid would take that as
    // any child. A program killed by a signal has no exit status, so Status stays -1.
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        run.Status = WEXITSTATUS(status);
    }
    run.Out = ReadBytes(out);
    run.Err = ReadBytes(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return run;
}

#endif

TTempFolder::TTempFolder() {
    std::random_device random;
    m_path = std::filesystem::temp_directory_path() /
             ("maptool-test-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(m_path);
}

TTempFolder::~TTempFolder() {
    // With an error_code a failed removal is ignored; an exception leaving a destructor would end
    // the whole test program.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    // A file that cannot be opened, or is empty, inserts nothing, so the result is "" in both
    // cases.
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

TPairBytes ReadPairBytes(const std::filesystem::path& folder) {
    return {ReadBytes(folder / std::string(MapInfName)),
            ReadBytes(folder / std::string(MapNlrName))};
}

TMapData MakeMap(int width, int height, const std::vector<std::uint16_t>& codes) {
    TMapData map;
    map.Width = width;
    map.Height = height;
    // The cast comes before the multiplication, so the product is computed as size_t and not as
    // int.
    map.Codes.resize(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < map.Codes.size(); ++i) {
        // The codes start over when they run out: with 23 x 5 cells and 67 codes, cell 67 gets the
        // first code again. An empty list gives zeros and avoids a division by zero.
        map.Codes[i] = codes.empty() ? 0 : codes[i % codes.size()];
    }
    return map;
}

void WriteTestPair(const std::filesystem::path& folder, const TMapData& map) {
    const auto grid = std::make_unique<TMapGrid<std::uint16_t>>();
    for (int r = 1; r <= map.Height; ++r) {
        for (int c = 1; c <= map.Width; ++c) {
            (*grid)(c, r) = map.Code(c, r);
        }
    }
    const TResult<void> written = SaveMapPair(folder, {map.Width, map.Height, *grid});
    // A failed ASSERT leaves only this function; the test is marked as failed, but its caller
    // carries on.
    ASSERT_TRUE(written.Ok()) << written.Error();
}

std::pair<int, int> PngSize(const std::string& png) {
    // 24 bytes reach just past the height: an 8-byte signature, the first chunk's length and type
    // at 8 and 12, the width at 16 and the height at 20.
    if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) {
        return {0, 0};
    }
    auto big = [&](std::size_t at) {
        // PNG stores numbers with the highest byte first: 00 00 02 80 is 2 * 256 + 128 = 640.
        // Without the unsigned casts, a byte such as 80 could be extended as a negative number and
        // spoil the upper bits.
        return static_cast<int>((static_cast<unsigned char>(png[at]) << 24) |
                                (static_cast<unsigned char>(png[at + 1]) << 16) |
                                (static_cast<unsigned char>(png[at + 2]) << 8) |
                                static_cast<unsigned char>(png[at + 3]));
    };
    return {big(16), big(20)};
}

} // namespace mapedit::testing
