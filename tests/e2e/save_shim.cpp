// A shim for the real-window test of saving (save-safety.sh), loaded into mapedit with
// LD_PRELOAD. It does two things, each only when its variable is set:
//   MAPEDIT_SHIM_TEXT_LOG=FILE     appends every text the editor renders (menu captions, the
//                                  error box's message) to FILE, one a line, so the test can
//                                  read the message the box shows;
//   MAPEDIT_SHIM_KILL_AFTER=NAME   ends the process with SIGKILL right after the first rename
//                                  (or exchange) whose target is the file NAME: a crash at
//                                  that instant of a save.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace {

template <typename T> T Next(const char* name) {
    return reinterpret_cast<T>(::dlsym(RTLD_NEXT, name));
}

// Ends the process when `to` names the file to kill after.
void MaybeKill(int result, const char* to) {
    const char* name = std::getenv("MAPEDIT_SHIM_KILL_AFTER");
    if (result != 0 || !name || !*name || !to) {
        return;
    }
    const std::size_t length = std::strlen(to);
    const std::size_t wanted = std::strlen(name);
    if (length >= wanted && std::strcmp(to + length - wanted, name) == 0 &&
        (length == wanted || to[length - wanted - 1] == '/')) {
        ::raise(SIGKILL);
    }
}

struct TColor {
    unsigned char R, G, B, A;
};

} // namespace

extern "C" {

int rename(const char* from, const char* to) {
    static const auto real = Next<int (*)(const char*, const char*)>("rename");
    const int result = real(from, to);
    MaybeKill(result, to);
    return result;
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    static const auto real =
        Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    const int result = real(fromDir, from, toDir, to, flags);
    MaybeKill(result, to);
    return result;
}

void* TTF_RenderUTF8_Blended(void* font, const char* text, TColor color) {
    static const auto real = Next<void* (*)(void*, const char*, TColor)>("TTF_RenderUTF8_Blended");
    if (const char* log = std::getenv("MAPEDIT_SHIM_TEXT_LOG"); log && *log && text) {
        if (std::FILE* file = std::fopen(log, "a")) {
            std::fprintf(file, "%s\n", text);
            std::fclose(file);
        }
    }
    return real(font, text, color);
}

} // extern "C"
