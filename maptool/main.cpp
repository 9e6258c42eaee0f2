// maptool: the map editor's companion for the command line. Parses the arguments and runs the
// one command chosen; each command lives in a file of its own.
#include "maptool/command.h"

#include "map/file_layer.h"

#include <iostream>
#include <vector>
#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>
#endif

namespace mapedit::maptool {

int Fail(const std::string& message) {
    std::cerr << "maptool: " << message << '\n';
    return 1;
}

std::string FolderName(const std::filesystem::path& dir) {
    return dir == "." ? std::string("the current folder") : PathText(dir);
}

CLI::Option* AddPathOption(CLI::App& app, const std::string& name, std::filesystem::path& path,
                           const std::string& description) {
    return app.add_option_function<std::string>(
        name, [&path](const std::string& text) { path = PathOf(text); }, description);
}

namespace {

// The arguments as text the file layer takes. On Windows the C runtime gives them in the ANSI
// code page, which cannot hold every name (a Cyrillic folder under an English locale): they are
// taken from the wide command line instead, as UTF-8.
std::vector<std::string> Arguments(int argc, char** argv) {
#ifdef _WIN32
    int count = 0;
    if (wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        std::vector<std::string> arguments;
        for (int i = 0; i < count; ++i) {
            arguments.push_back(PathText(std::filesystem::path(wide[i])));
        }
        ::LocalFree(wide);
        return arguments;
    }
#endif
    return std::vector<std::string>(argv, argv + argc);
}

int Main(const std::vector<std::string>& arguments) {
    CLI::App app{"The map editor's companion: works on the map pair Map0.inf and Map0.nlr.",
                 "maptool"};
    app.set_version_flag("--version", "maptool " MAPTOOL_VERSION, "print the version and exit");
    app.set_help_flag("-h,--help", "print this help and exit");
    TToolOptions options;
    AddPathOption(app, "--dir", options.Dir, "folder of the pair (default: the current folder)")
        ->option_text("DIR");
    app.require_subcommand(1, 1);
    app.fallthrough();
    app.get_formatter()->column_width(24);

    const std::vector<TCommand> commands = {
        AddRenderCommand(app, options),  AddExportCommand(app, options),
        AddImportCommand(app, options),  AddInfoCommand(app, options),
        AddHistoryCommand(app, options), AddRestoreCommand(app, options),
    };
    for (const TCommand& command : commands) {
        command.Sub->get_formatter()->column_width(24);
    }

    try {
        std::vector<const char*> argv;
        argv.reserve(arguments.size());
        for (const std::string& argument : arguments) {
            argv.push_back(argument.c_str());
        }
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            return app.exit(error); // --help or --version
        }
        const std::vector<std::string> rest = app.remaining();
        if (dynamic_cast<const CLI::RequiredError*>(&error) && !rest.empty()) {
            std::cerr << "maptool: unknown command " << rest.front() << " (see maptool --help)\n";
            return 2;
        }
        std::cerr << "maptool: " << error.what() << " (see maptool --help)\n";
        return 2;
    }
    for (const TCommand& command : commands) {
        if (command.Sub->parsed()) {
            return command.Run();
        }
    }
    return 2;
}

} // namespace

} // namespace mapedit::maptool

int main(int argc, char** argv) {
    try {
        return mapedit::maptool::Main(mapedit::maptool::Arguments(argc, argv));
    } catch (const std::exception& e) {
        return mapedit::maptool::Fail(e.what());
    } catch (...) {
        return mapedit::maptool::Fail("unexpected failure");
    }
}
