#include "platform/sdl_platform.h"

#include "platform/window_manager.h"

#include "draw/back_buffer.h"

#include <SDL.h>
#include <SDL_ttf.h>
#ifdef _WIN32
#include <cwctype>
#include <windows.h>
#else
#include <fontconfig/fontconfig.h>
#endif

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <unistd.h>
#include <vector>

// Sections: start-up - events - input - presenting - pointer, beep and text

namespace mapedit {

namespace {

constexpr char WindowTitle[] = "Редактор карт";

// The menu face: DejaVu Sans Bold at 13 pixels. Debian keeps it in one place; asking fontconfig
// instead reads its whole configuration and font cache first (some 200 files), which costs more
// than everything else before the first frame. Fontconfig stays the way to find it elsewhere.
constexpr int MenuFontHeight = 13;

#ifdef _WIN32

// Windows has no fontconfig. Its own list of installed faces (the registry's "Fonts" key, the
// machine's then the user's) names the file of a face: DejaVu Sans Bold where it is installed
// (Wine lists the host's fonts there), else a bold sans face of Windows' own, else a regular
// one; then those files in %WINDIR%\Fonts, then any TrueType face there. The path is UTF-8, as
// SDL takes it.
constexpr char MenuFontWanted[] = "DejaVu Sans Bold, Tahoma or Arial";
std::string FindMenuFontFile() {
    const auto utf8 = [](const std::filesystem::path& path) {
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    };
    const wchar_t* windows = ::_wgetenv(L"WINDIR");
    const std::filesystem::path fonts =
        std::filesystem::path(windows ? windows : L"C:\\Windows") / "Fonts";
    std::error_code error;
    constexpr const wchar_t* FontsKey = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
    for (const wchar_t* face :
         {L"DejaVu Sans Bold (TrueType)", L"Tahoma Bold (TrueType)", L"Arial Bold (TrueType)",
          L"Tahoma (TrueType)", L"Arial (TrueType)"}) {
        for (const HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
            wchar_t file[MAX_PATH] = {};
            DWORD size = sizeof file;
            if (::RegGetValueW(root, FontsKey, face, RRF_RT_REG_SZ, nullptr, file, &size) !=
                ERROR_SUCCESS) {
                continue;
            }
            const std::filesystem::path path = std::filesystem::path(file).is_absolute()
                                                   ? std::filesystem::path(file)
                                                   : fonts / file;
            if (std::filesystem::is_regular_file(path, error)) {
                return utf8(path);
            }
        }
    }
    for (const char* name : {"tahomabd.ttf", "arialbd.ttf", "tahoma.ttf", "arial.ttf"}) {
        if (std::filesystem::is_regular_file(fonts / name, error)) {
            return utf8(fonts / name);
        }
    }
    for (std::filesystem::directory_iterator entry(fonts, error), end; !error && entry != end;
         entry.increment(error)) {
        std::wstring extension = entry->path().extension().wstring();
        for (wchar_t& c : extension) {
            c = static_cast<wchar_t>(std::towlower(c));
        }
        if (extension == L".ttf") {
            return utf8(entry->path());
        }
    }
    return {};
}

#else

constexpr char MenuFontWanted[] = "DejaVu Sans Bold";
constexpr char MenuFontFamily[] = "DejaVu Sans";
constexpr char MenuFontStyle[] = "Bold";
constexpr char UsualMenuFontFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

std::string FindMenuFontFile() {
    std::string path;
    if (!FcInit()) {
        return path;
    }
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans:bold"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            path = reinterpret_cast<const char*>(file);
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return path;
}

// Whether an opened font is the menu face itself, not some other file at the usual place.
bool IsMenuFace(TTF_Font* font) {
    const char* family = TTF_FontFaceFamilyName(font);
    const char* style = TTF_FontFaceStyleName(font);
    return family && style && std::string_view(family) == MenuFontFamily &&
           std::string_view(style) == MenuFontStyle;
}

#endif

// Milliseconds since the process was started, from the kernel's record of its start (10 ms
// steps), so the time spent loading the program counts too.
double ProcessAgeMs() {
#ifdef _WIN32
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (!::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user)) {
        return -1;
    }
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    const auto ticks = [](const FILETIME& time) {
        return double((std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
    };
    return (ticks(now) - ticks(created)) / 1e4; // 100 ns steps
#else
    std::ifstream statFile("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    const std::size_t afterName = stat.rfind(')');
    if (afterName == std::string::npos) {
        return -1;
    }
    std::istringstream fields(stat.substr(afterName + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
    }
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    const double startSeconds =
        std::strtod(field.c_str(), nullptr) / double(::sysconf(_SC_CLK_TCK));
    return (double(now.tv_sec) + double(now.tv_nsec) / 1e9 - startSeconds) * 1000.0;
#endif
}

// Keeps SDL from starting what the editor does not use.
// - SDL connects to the session bus at start, for input methods and the screen saver. Where no
//   session bus is announced (no address in the environment, no socket in the user's runtime
//   folder), the bus library would search the PATH for dbus-launch and start a bus of its own;
//   an address that names no transport makes it give up at once.
// - SDL opens an X input method, and libX11 then parses the locale's whole table of compose
//   sequences (thousands of lines, the largest single cost before the first frame). The editor
//   takes no text input, so an empty table does.
void KeepSdlFromStartingWhatIsUnused() {
#ifndef _WIN32
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const bool busAnnounced =
        std::getenv("DBUS_SESSION_BUS_ADDRESS") ||
        (runtime && ::access((std::string(runtime) + "/bus").c_str(), F_OK) == 0);
    if (!busAnnounced) {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    }
    ::setenv("XCOMPOSEFILE", "/dev/null", 0);
#endif
}

// True when the renderer draws through an OpenGL that the CPU emulates.
bool RunsOnSoftwareGl(SDL_Renderer* renderer) {
    if (SDL_GetHint(SDL_HINT_RENDER_DRIVER)) {
        return false; // the user chose the renderer
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name ||
        std::string_view(info.name).rfind("opengl", 0) != 0) {
        return false;
    }
    using TGetString = const unsigned char* (*)(unsigned);
    constexpr unsigned GlRenderer = 0x1F01;
    const auto getString = reinterpret_cast<TGetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(GlRenderer) : nullptr;
    if (!name) {
        return false;
    }
    const std::string_view renderer_name(reinterpret_cast<const char*>(name));
    return renderer_name.find("llvmpipe") != std::string_view::npos ||
           renderer_name.find("softpipe") != std::string_view::npos ||
           renderer_name.find("Software Rasterizer") != std::string_view::npos;
}

// ALSA's error handler: source file, line, function, error number, then a printf format and its
// arguments.
using TAlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

} // namespace

// ---------------------------------------------------------------------------------------------
// Start-up

TSdlPlatform::TSdlPlatform() {
    KeepSdlFromStartingWhatIsUnused();
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    // Without a GPU render node any GL would be emulated on the CPU: the frame goes straight to
    // the window's own surface instead, which costs a second less at start and less in every
    // frame. SDL must then keep that surface in the X server's memory, not in a texture.
#ifdef _WIN32
    const bool hasGpu = true; // Direct3D, or Windows' own software renderer behind it
#else
    const bool hasGpu = ::access("/dev/dri", F_OK) == 0 || SDL_GetHint(SDL_HINT_RENDER_DRIVER);
#endif
    if (!hasGpu) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        throw TDisplayError(std::string("cannot open the display: ") + SDL_GetError());
    }
    // With no display to be had SDL falls back to drawing into memory, where nobody would see
    // the editor; that is only wanted when asked for by name (SDL_VIDEODRIVER).
    const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !std::getenv("SDL_VIDEODRIVER")) {
        SDL_Quit();
        throw TDisplayError("cannot open the display: no X11 or Wayland display is available "
                            "(is DISPLAY set?)");
    }
    m_window =
        SDL_CreateWindow(WindowTitle, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, ScreenWidth,
                         ScreenHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
    if (!m_window) {
        const std::string error = SDL_GetError();
        SDL_Quit();
        throw TDisplayError("cannot open the editor's window: " + error);
    }
    SetLegacyWindowTitle(m_window, WindowTitle);
    SDL_Rect display{0, 0, ScreenWidth, ScreenHeight};
    SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(m_window), &display);
    if (WindowManagerRuns(m_window)) {
        SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        // Without a window manager a borderless window over the whole display is full screen.
        SDL_SetWindowPosition(m_window, display.x, display.y);
        SDL_SetWindowSize(m_window, display.w, display.h);
    }
    SDL_ShowWindow(m_window);
    if (hasGpu) {
        m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_PRESENTVSYNC);
    }
    if (m_renderer && RunsOnSoftwareGl(m_renderer)) {
        // GL emulated on the CPU costs far more per frame than copying the frame to the window.
        SDL_DestroyRenderer(m_renderer);
        m_renderer = nullptr;
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    if (m_renderer) {
        m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB565,
                                      SDL_TEXTUREACCESS_STREAMING, ScreenWidth, ScreenHeight);
        if (!m_texture) {
            SDL_DestroyRenderer(m_renderer);
            m_renderer = nullptr;
        }
    }
    if (!m_renderer && !SDL_GetWindowSurface(m_window)) {
        const std::string error = SDL_GetError();
        SDL_DestroyWindow(m_window);
        SDL_Quit();
        throw TDisplayError("cannot draw on the editor's window: " + error);
    }
    if (m_renderer) {
        SDL_RenderSetLogicalSize(m_renderer, 0, 0);
    }
    UpdateViewport();
    m_arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    m_hand = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    SDL_RaiseWindow(m_window);
    // The window counts as active from the start; focus events keep track from then on.
    m_focused = true;
}

TSdlPlatform::~TSdlPlatform() {
    if (m_font) {
        TTF_CloseFont(m_font);
    }
    if (TTF_WasInit()) {
        TTF_Quit();
    }
    if (m_audio) {
        SDL_CloseAudioDevice(m_audio);
    }
    if (m_controller) {
        SDL_GameControllerClose(m_controller);
    }
    if (m_arrow) {
        SDL_FreeCursor(m_arrow);
    }
    if (m_hand) {
        SDL_FreeCursor(m_hand);
    }
    if (m_texture) {
        SDL_DestroyTexture(m_texture);
    }
    if (m_renderer) {
        SDL_DestroyRenderer(m_renderer);
    }
    SDL_DestroyWindow(m_window);
    SDL_Quit();
    if (m_alsa) {
        SDL_UnloadObject(m_alsa);
    }
}

void TSdlPlatform::ShowStartupError(const std::string& message) {
    std::fprintf(stderr, "mapedit: %s\n", message.c_str());
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, WindowTitle, message.c_str(), nullptr);
}

void TSdlPlatform::OpenAudio() {
    m_audioTried = true;
    // ALSA reports every sound card it looks for and does not find on standard error; on a
    // machine without sound that is a screenful of noise for a beep that is silent anyway.
    m_alsa = SDL_LoadObject("libasound.so.2");
    if (m_alsa) {
        using TSetHandler = int (*)(TAlsaErrorHandler);
        if (const auto setHandler = reinterpret_cast<TSetHandler>(
                SDL_LoadFunction(m_alsa, "snd_lib_error_set_handler"))) {
            setHandler(IgnoreAlsaError);
        }
    }
    SDL_ClearError();
    // No sound device is no error: the beep is then silent.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = 22050;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512;
    m_audio = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (m_audio) {
        SDL_PauseAudioDevice(m_audio, 0);
    }
}

void TSdlPlatform::OpenFont() {
    m_fontLookedFor = true;
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "mapedit: no text output: %s\n", TTF_GetError());
        return;
    }
#ifndef _WIN32
    if (::access(UsualMenuFontFile, R_OK) == 0) {
        m_font = TTF_OpenFont(UsualMenuFontFile, MenuFontHeight);
        if (m_font && !IsMenuFace(m_font)) {
            TTF_CloseFont(m_font);
            m_font = nullptr;
        }
    }
#endif
    if (!m_font) {
        const std::string file = FindMenuFontFile();
        m_font = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), MenuFontHeight);
    }
    if (!m_font) {
        std::fprintf(stderr, "mapedit: the menu font (%s) was not found\n", MenuFontWanted);
        return;
    }
    TTF_SetFontHinting(m_font, TTF_HINTING_NORMAL);
}

void TSdlPlatform::UpdateViewport() {
    int windowWidth = 0;
    int windowHeight = 0;
    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetWindowSize(m_window, &windowWidth, &windowHeight);
    if (m_renderer) {
        SDL_GetRendererOutputSize(m_renderer, &outputWidth, &outputHeight);
    }
    // The window surface is redrawn whole, black bars included, the next time it is presented.
    m_presenter.Invalidate();
    m_windowViewport = FitBuffer(windowWidth, windowHeight, ScreenWidth, ScreenHeight);
    m_outputViewport = FitBuffer(outputWidth, outputHeight, ScreenWidth, ScreenHeight);
}

// ---------------------------------------------------------------------------------------------
// Events

std::uint64_t TSdlPlatform::NowMs() {
    return SDL_GetTicks64();
}

bool TSdlPlatform::WaitEvent(TEvent& event, int timeoutMs) {
    SDL_Event sdlEvent;
    const std::uint64_t deadline =
        SDL_GetTicks64() + static_cast<std::uint64_t>(std::max(timeoutMs, 0));
    while (true) {
        int remaining = -1;
        if (timeoutMs >= 0) {
            const std::uint64_t now = SDL_GetTicks64();
            remaining = now >= deadline ? 0 : static_cast<int>(deadline - now);
        }
        const int got =
            remaining == 0 ? SDL_PollEvent(&sdlEvent) : SDL_WaitEventTimeout(&sdlEvent, remaining);
        if (!got) {
            return false;
        }
        if (Translate(&sdlEvent, event)) {
            return true;
        }
        if (remaining == 0) {
            // Keep draining untranslated events without waiting.
            continue;
        }
    }
}

namespace {

// The keys of the logical input states: each state is held while any of its keys is down.
struct TKeyBinding {
    int State;
    SDL_Scancode Scancode;
};
constexpr TKeyBinding KeyBindings[] = {
    {isUp, SDL_SCANCODE_K},
    {isUp, SDL_SCANCODE_UP},
    {isUp, SDL_SCANCODE_KP_8},
    {isDown, SDL_SCANCODE_J},
    {isDown, SDL_SCANCODE_DOWN},
    {isDown, SDL_SCANCODE_KP_2},
    {isLeft, SDL_SCANCODE_H},
    {isLeft, SDL_SCANCODE_LEFT},
    {isLeft, SDL_SCANCODE_KP_4},
    {isRight, SDL_SCANCODE_L},
    {isRight, SDL_SCANCODE_RIGHT},
    {isRight, SDL_SCANCODE_KP_6},
    {isButton1, SDL_SCANCODE_Z},
    {isButton1, SDL_SCANCODE_SPACE},
    {isButton2, SDL_SCANCODE_X},
    {isButton2, SDL_SCANCODE_RETURN},
    {isButton2, SDL_SCANCODE_KP_ENTER},
    {isButton3, SDL_SCANCODE_F12},
    {isButton9, SDL_SCANCODE_F2},
    {isControlHeld, SDL_SCANCODE_LCTRL},
    {isControlHeld, SDL_SCANCODE_RCTRL},
    {isShiftHeld, SDL_SCANCODE_LSHIFT},
    {isShiftHeld, SDL_SCANCODE_RSHIFT},
};

TInputStates StatesOfKey(SDL_Scancode scancode) {
    TInputStates states = 0;
    for (const TKeyBinding& binding : KeyBindings) {
        if (binding.Scancode == scancode) {
            states |= StateBit(binding.State);
        }
    }
    return states;
}

} // namespace

bool TSdlPlatform::Translate(const void* raw, TEvent& event) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
    event = TEvent{};
    const auto toBuffer = [&](int x, int y) {
        WindowToBuffer(m_windowViewport, ScreenWidth, ScreenHeight, x, y, event.X, event.Y);
    };
    const auto toButton = [](Uint8 button) {
        return button == SDL_BUTTON_RIGHT    ? TMouseButton::Right
               : button == SDL_BUTTON_MIDDLE ? TMouseButton::Middle
                                             : TMouseButton::Left;
    };
    switch (e.type) {
    case SDL_QUIT:
        event.Kind = TEventKind::Quit;
        return true;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            m_focused = true;
            m_modifiers = SDL_GetModState();
            event.Kind = TEventKind::FocusGained;
            return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            m_focused = false;
            event.Kind = TEventKind::FocusLost;
            return true;
        case SDL_WINDOWEVENT_MINIMIZED:
            m_minimized = true;
            return false;
        case SDL_WINDOWEVENT_RESTORED:
            m_minimized = false;
            UpdateViewport();
            event.Kind = TEventKind::Expose;
            return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            UpdateViewport();
            event.Kind = TEventKind::Expose;
            return true;
        case SDL_WINDOWEVENT_EXPOSED:
            m_presenter.Invalidate();
            event.Kind = TEventKind::Expose;
            return true;
        default:
            return false;
        }
    case SDL_KEYUP:
        m_modifiers = e.key.keysym.mod;
        return false;
    case SDL_KEYDOWN:
        m_modifiers = e.key.keysym.mod;
        event.Kind = TEventKind::KeyDown;
        event.Shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
        event.Ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
        if ((e.key.keysym.mod & KMOD_CTRL) != 0 &&
            (e.key.keysym.scancode == SDL_SCANCODE_Z || e.key.keysym.scancode == SDL_SCANCODE_Y)) {
            const bool redo =
                e.key.keysym.scancode == SDL_SCANCODE_Y || (e.key.keysym.mod & KMOD_SHIFT) != 0;
            event.Key = redo ? TKey::Redo : TKey::Undo;
            return true; // repeats too
        }
        if (e.key.repeat) {
            return false;
        }
        m_tapped.Press(StatesOfKey(e.key.keysym.scancode), e.key.timestamp);
        switch (e.key.keysym.scancode) {
        case SDL_SCANCODE_ESCAPE:
            event.Key = TKey::Escape;
            break;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            event.Key = TKey::Enter;
            break;
        case SDL_SCANCODE_SPACE:
            event.Key = TKey::Space;
            break;
        case SDL_SCANCODE_TAB:
            event.Key = TKey::Tab;
            break;
        case SDL_SCANCODE_F1:
            event.Key = TKey::Help;
            break;
        case SDL_SCANCODE_DELETE:
            event.Key = TKey::Delete;
            break;
        case SDL_SCANCODE_C:
        case SDL_SCANCODE_V:
        case SDL_SCANCODE_X:
            if (event.Ctrl && (e.key.keysym.mod & (KMOD_ALT | KMOD_GUI)) == 0) {
                event.Key = e.key.keysym.scancode == SDL_SCANCODE_C   ? TKey::Copy
                            : e.key.keysym.scancode == SDL_SCANCODE_X ? TKey::Cut
                                                                      : TKey::Paste;
            }
            break;
        case SDL_SCANCODE_Q:
        case SDL_SCANCODE_F:
            if ((e.key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) == 0) {
                event.Key = e.key.keysym.scancode == SDL_SCANCODE_Q ? TKey::Pick : TKey::Fill;
            }
            break;
        default:
            event.Key = TKey::Other;
            break;
        }
        return true;
    case SDL_MOUSEMOTION:
        event.Kind = TEventKind::MouseMove;
        toBuffer(e.motion.x, e.motion.y);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT &&
            e.button.button != SDL_BUTTON_MIDDLE) {
            return false;
        }
        event.Kind = e.type == SDL_MOUSEBUTTONDOWN ? TEventKind::MouseDown : TEventKind::MouseUp;
        event.Button = toButton(e.button.button);
        toBuffer(e.button.x, e.button.y);
        event.Shift = (m_modifiers & KMOD_SHIFT) != 0;
        event.Ctrl = (m_modifiers & KMOD_CTRL) != 0;
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
        // Back toggles the overview as Tab does; X undoes and Y redoes.
        switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_BACK:
            event.Key = TKey::Tab;
            break;
        case SDL_CONTROLLER_BUTTON_X:
            event.Key = TKey::Undo;
            break;
        case SDL_CONTROLLER_BUTTON_Y:
            event.Key = TKey::Redo;
            break;
        default:
            return false;
        }
        event.Kind = TEventKind::KeyDown;
        return true;
    case SDL_CONTROLLERDEVICEADDED:
        if (!m_controller) {
            m_controller = SDL_GameControllerOpen(e.cdevice.which);
        }
        return false;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (m_controller && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(m_controller)) ==
                                e.cdevice.which) {
            SDL_GameControllerClose(m_controller);
            m_controller = nullptr;
            // Take the next one still plugged in, if any.
            for (int i = 0; i < SDL_NumJoysticks() && !m_controller; ++i) {
                if (SDL_IsGameController(i)) {
                    m_controller = SDL_GameControllerOpen(i);
                }
            }
        }
        return false;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Input

TInputStates TSdlPlatform::PollInputStates() {
    if (!m_focused) {
        m_tapped.Clear();
        return 0;
    }
    // A controller's state is read every tick. Looking for one plugged in or out looks at the
    // system's device sockets twice: with none open, that is done once a second.
    if (m_controllersReady) {
        const std::uint64_t now = SDL_GetTicks64();
        if (m_controller || now >= m_nextControllerLook) {
            SDL_GameControllerUpdate();
            m_nextControllerLook = now + ControllerLookMs;
        }
    }
    // The keyboard's state is that of the events taken in last: the message loop takes them in
    // while it waits for a tick and again as soon as one is drawn, so the state is never older
    // than the wait that ended with this tick. Taking them in here as well cost a look at the
    // display connection every tick for nothing.
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    TInputStates states = 0;
    for (const TKeyBinding& binding : KeyBindings) {
        if (keys[binding.Scancode]) {
            states |= StateBit(binding.State);
        }
    }
    // A key pressed and let go since the last tick counts as held for this one.
    states = m_tapped.Take(states, SDL_GetTicks());
    if (m_controller) {
        constexpr int DeadZone = 32767 * 5 / 100;
        const int axisX = SDL_GameControllerGetAxis(m_controller, SDL_CONTROLLER_AXIS_LEFTX);
        const int axisY = SDL_GameControllerGetAxis(m_controller, SDL_CONTROLLER_AXIS_LEFTY);
        const auto button = [&](SDL_GameControllerButton b) {
            return SDL_GameControllerGetButton(m_controller, b) != 0;
        };
        if (button(SDL_CONTROLLER_BUTTON_DPAD_UP) || axisY < -DeadZone) {
            states |= StateBit(isUp);
        }
        if (button(SDL_CONTROLLER_BUTTON_DPAD_DOWN) || axisY > DeadZone) {
            states |= StateBit(isDown);
        }
        if (button(SDL_CONTROLLER_BUTTON_DPAD_LEFT) || axisX < -DeadZone) {
            states |= StateBit(isLeft);
        }
        if (button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || axisX > DeadZone) {
            states |= StateBit(isRight);
        }
        if (button(SDL_CONTROLLER_BUTTON_A)) {
            states |= StateBit(isButton1);
        }
        if (button(SDL_CONTROLLER_BUTTON_B)) {
            states |= StateBit(isButton2);
        }
    }
    return states;
}

// ---------------------------------------------------------------------------------------------
// Presenting

void TSdlPlatform::SendToDisplay(bool whole) {
    if (whole) {
        SDL_UpdateWindowSurface(m_window);
    } else if (!m_presenter.Changed().empty()) {
        // Only the bands of rows that changed go to the display; a frame like the one shown
        // sends nothing.
        std::vector<SDL_Rect> rects;
        rects.reserve(m_presenter.Changed().size());
        for (const TSurfaceRect& r : m_presenter.Changed()) {
            rects.push_back(SDL_Rect{r.Left, r.Top, r.Width, r.Height});
        }
        SDL_UpdateWindowSurfaceRects(m_window, rects.data(), static_cast<int>(rects.size()));
    }
}

void TSdlPlatform::ShowBlack() {
    if (!m_renderer) {
        SDL_Surface* surface = SDL_GetWindowSurface(m_window);
        SendToDisplay(surface && m_presenter.DrawBlack(ScreenWidth, ScreenHeight, surface));
    }
}

bool TSdlPlatform::SurfaceReady() {
    return !m_minimized;
}

void TSdlPlatform::Present(const std::uint16_t* pixels, const TFrameHints& hints) {
    if (m_renderer) {
        pixels = WholeFrame(pixels, ScreenWidth, ScreenHeight, hints, m_wholeFrame);
        SDL_UpdateTexture(m_texture, nullptr, pixels,
                          ScreenWidth * static_cast<int>(sizeof(std::uint16_t)));
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
        SDL_RenderClear(m_renderer);
        const SDL_Rect target{m_outputViewport.Left, m_outputViewport.Top, m_outputViewport.Width,
                              m_outputViewport.Height};
        SDL_RenderCopy(m_renderer, m_texture, nullptr, &target);
        SDL_RenderPresent(m_renderer);
    } else {
        SendToDisplay(m_presenter.Draw(pixels, ScreenWidth, ScreenHeight,
                                       SDL_GetWindowSurface(m_window), hints));
    }
    if (m_firstPresent) {
        m_firstPresent = false;
        // The game controllers are looked for once the first frame shows, as looking takes a
        // walk over the system's input devices; the ones already plugged in are announced by
        // events before the next tick. A controller is optional: without the subsystem the
        // keyboard still works. They are read once a tick, by PollInputStates: left to SDL,
        // every look for events would also poll the devices' hotplug sockets, three times a
        // tick for nothing.
        SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
        m_controllersReady = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        // For measuring start-up: MAPEDIT_REPORT_FIRST_FRAME=1 prints when the first frame showed.
        if (const char* report = std::getenv("MAPEDIT_REPORT_FIRST_FRAME");
            report && *report == '1') {
            std::fprintf(stderr, "first-frame-ms=%.0f\n", ProcessAgeMs());
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Pointer, beep and text

int TSdlPlatform::ShowCursor(bool show) {
    m_cursorCounter += show ? 1 : -1;
    SDL_ShowCursor(m_cursorCounter >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return m_cursorCounter;
}

void TSdlPlatform::SetHandPointer(bool hand) {
    if (SDL_Cursor* cursor = hand ? m_hand : m_arrow) {
        SDL_SetCursor(cursor);
    }
}

void TSdlPlatform::Beep() {
    // The sound output is opened for the first beep, not at start: finding it takes longer than
    // drawing the first frame, and most sessions never beep.
    if (!m_audioTried) {
        OpenAudio();
    }
    if (!m_audio) {
        return;
    }
    // A short soft ding; beeps that pile up while erasing along a row are not stacked.
    if (SDL_GetQueuedAudioSize(m_audio) > 0) {
        SDL_ClearQueuedAudio(m_audio);
    }
    constexpr int Rate = 22050;
    constexpr int Samples = Rate * 90 / 1000;
    std::vector<Sint16> tone(Samples);
    for (int i = 0; i < Samples; ++i) {
        const double t = double(i) / Rate;
        const double envelope = std::exp(-t * 40.0) * std::min(1.0, i / 60.0);
        tone[i] =
            static_cast<Sint16>(9000.0 * envelope * std::sin(2 * std::numbers::pi * 880.0 * t));
    }
    SDL_QueueAudio(m_audio, tone.data(), static_cast<Uint32>(tone.size() * sizeof(Sint16)));
}

TTextMask TSdlPlatform::RenderText(std::string_view utf8) {
    TTextMask mask;
    // The font is opened for the first text, not before the first frame.
    if (!m_fontLookedFor) {
        OpenFont();
    }
    if (!m_font || utf8.empty()) {
        return mask;
    }
    const std::string text(utf8);
    SDL_Surface* rendered =
        TTF_RenderUTF8_Blended(m_font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered) {
        return mask;
    }
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    if (!surface) {
        return mask;
    }
    mask.Width = surface->w;
    mask.Height = surface->h;
    mask.Alpha.resize(static_cast<std::size_t>(mask.Width) * mask.Height);
    SDL_LockSurface(surface);
    for (int y = 0; y < mask.Height; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                            static_cast<std::ptrdiff_t>(y) * surface->pitch);
        for (int x = 0; x < mask.Width; ++x) {
            mask.Alpha[static_cast<std::size_t>(y) * mask.Width + x] =
                static_cast<std::uint8_t>(row[x] >> 24);
        }
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    return mask;
}

} // namespace mapedit
