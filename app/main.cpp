// mapedit: the tile-map editor of a two-player platform game.

#include "app/command_line.h"
#include "app/form.h"
#include "app/message_loop.h"
#include "draw/picture_loader.h"
#include "map/history.h"
#include "platform/sdl_platform.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>

namespace {

// Set by SIGTERM and SIGHUP; the message loop looks at it and closes the editor as the window's
// close command does, so the map is kept in the history first. A signal handler can reach
// nothing else, hence this one process-wide variable.
volatile std::sig_atomic_t g_stopRequested = 0;

extern "C" void RequestStop(int) {
    g_stopRequested = 1;
}

void InstallStopHandlers() {
#ifdef _WIN32
    // Windows has neither SIGHUP nor sigaction; closing the console or logging off closes the
    // window through SDL's quit event instead.
    std::signal(SIGTERM, RequestStop);
#else
    struct sigaction action = {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
#endif
}

} // namespace

#ifdef _WIN32
// SDL's WinMain (libSDL2main) starts the program here, with the command line in UTF-8.
extern "C" int SDL_main(int argc, char** argv) {
#else
int main(int argc, char** argv) {
#endif
    using namespace mapedit;
    bool folderGiven = false;
    if (const std::optional<int> status = ApplyCommandLine(argc, argv, &folderGiven)) {
        return *status;
    }
    // The pictures are decoded while the display starts: most of that start is waiting for the
    // X server and loading libraries, time a second core (or the waits) can spend on decoding.
    std::future<const TPictureSet*> decoding =
        std::async(std::launch::async, [] { return &EmbeddedPictures(); });
    std::unique_ptr<TSdlPlatform> platform;
    try {
        platform = std::make_unique<TSdlPlatform>();
    } catch (const std::exception& error) {
        TSdlPlatform::ShowStartupError(error.what());
        return 1;
    }
    // After SDL's start-up, which puts handlers of its own on SIGTERM.
    InstallStopHandlers();
    // While the pictures are still being decoded.
    platform->ShowBlack();
    std::optional<std::filesystem::path> historyFolder;
    if (TResult<std::filesystem::path> folder = DefaultHistoryFolder()) {
        historyFolder = std::move(folder).Value();
    } else {
        std::fprintf(stderr, "mapedit: no history of maps is kept: %s\n", folder.Error().c_str());
    }
    // The first start for this user: there is no state folder yet. It is made now (private, as
    // the history inside it will be), so the notice of the first start shows once.
    std::error_code ignored;
    const bool firstStart =
        historyFolder && !std::filesystem::exists(historyFolder->parent_path(), ignored);
    if (firstStart) {
        // Should it fail, the history says why when it is first written.
        static_cast<void>(MakePrivateFolder(historyFolder->parent_path()));
    }
    try {
        const TPictureSet& pictures = *decoding.get();
        TForm1 form(*platform, pictures, ".", std::move(historyFolder));
        form.FormActivate();
        if (folderGiven) {
            form.OpenLevelAtStart();
        }
        form.GreetAtStart(!folderGiven, firstStart);
        RunMessageLoop(*platform, form, &g_stopRequested);
    } catch (const std::exception& error) {
        platform.reset();
        TSdlPlatform::ShowStartupError(error.what());
        return 1;
    }
    return 0;
}
