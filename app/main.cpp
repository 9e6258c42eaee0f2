// mapedit: the tile-map editor of a two-player platform game.

#include "app/form.h"
#include "platform/sdl_platform.h"
#include "sprites/picture_loader.h"

#include <cstdio>
#include <exception>
#include <future>
#include <memory>

int main(int, char**) {
    using namespace mapedit;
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
    try {
        const TPictureSet& pictures = *decoding.get();
        TForm1 form(*platform, pictures);
        form.FormActivate();
        RunMessageLoop(*platform, form);
    } catch (const std::exception& error) {
        platform.reset();
        TSdlPlatform::ShowStartupError(error.what());
        return 1;
    }
    return 0;
}
