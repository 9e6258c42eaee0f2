#include "maptool_runner.h"

#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace mapedit::testing {

TRun RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                const std::map<std::string, std::string>& environment) {
    const std::filesystem::path out = std::filesystem::temp_directory_path() /
                                      ("maptool-run-" + std::to_string(::getpid()) + ".out");
    const std::filesystem::path err = out.string() + ".err";
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable) {
        const std::string entry = *variable;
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
    for (std::string& variable : variables) {
        env.push_back(variable.data());
    }
    env.push_back(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || o < 0 || e < 0 || ::dup2(in, 0) < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0 ||
            ::chdir(folder.c_str()) != 0) {
            ::_exit(127);
        }
        ::execve(args[0], args.data(), env.data());
        ::_exit(127);
    }
    TRun run;
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        run.Status = WEXITSTATUS(status);
    }
    run.Out = ReadBytes(out);
    run.Err = ReadBytes(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return run;
}

TTempFolder::TTempFolder() {
    std::random_device random;
    m_path = std::filesystem::temp_directory_path() /
             ("maptool-test-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(m_path);
}

TTempFolder::~TTempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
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
    map.Codes.resize(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < map.Codes.size(); ++i) {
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
    ASSERT_TRUE(written.Ok()) << written.Error();
}

std::pair<int, int> PngSize(const std::string& png) {
    if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) {
        return {0, 0};
    }
    auto big = [&](std::size_t at) {
        return static_cast<int>((static_cast<unsigned char>(png[at]) << 24) |
                                (static_cast<unsigned char>(png[at + 1]) << 16) |
                                (static_cast<unsigned char>(png[at + 2]) << 8) |
                                static_cast<unsigned char>(png[at + 3]));
    };
    return {big(16), big(20)};
}

} // namespace mapedit::testing
