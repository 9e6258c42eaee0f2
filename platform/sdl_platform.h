#pragma once
#include "platform/key_taps.h"
#include "platform/letterbox.h"
#include "platform/platform.h"
#include "platform/surface_presenter.h"

#include <stdexcept>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Cursor;
struct _TTF_Font;           // NOLINT(bugprone-reserved-identifier): SDL_ttf's own tag name
struct _SDL_GameController; // NOLINT(bugprone-reserved-identifier): SDL's own tag name

namespace mapedit {

// Raised when the display cannot be opened; the message says why.
class TDisplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The editor on an SDL2 desktop: a full-screen window presenting the back buffer (in step with the
// vertical blank where a GPU renders it), the keyboard and first game controller as input states,
// the system pointer, the beep and the menu font. All of its state lives in this one object.
class TSdlPlatform final : public IPlatform {
public:
    TSdlPlatform();
    ~TSdlPlatform() override;
    TSdlPlatform(const TSdlPlatform&) = delete;
    TSdlPlatform& operator=(const TSdlPlatform&) = delete;

    std::uint64_t NowMs() override;
    bool WaitEvent(TEvent& event, int timeoutMs) override;
    bool SurfaceReady() override;
    TInputStates PollInputStates() override;
    void ForgetKeyTaps() override { m_tapped.Clear(); }
    void Present(const std::uint16_t* pixels, const TFrameHints& hints) override;
    // Shows the window black, as a frame of black would: the first touch of the window's
    // memory by the editor and by the display server, slow on some systems, is then over
    // before the first frame. Called while the pictures are decoded.
    void ShowBlack();
    int ShowCursor(bool show) override;
    void SetHandPointer(bool hand) override;
    void Beep() override;
    TTextMask RenderText(std::string_view utf8) override;

    // Shows a message in a system message box where one can be shown.
    static void ShowStartupError(const std::string& message);

private:
    bool Translate(const void* sdlEvent, TEvent& event);
    void UpdateViewport();
    void OpenAudio();
    void OpenFont();

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    SDL_Cursor* m_arrow = nullptr;
    SDL_Cursor* m_hand = nullptr;
    _TTF_Font* m_font = nullptr;
    bool m_fontLookedFor = false;
    _SDL_GameController* m_controller = nullptr;
    unsigned m_audio = 0;
    bool m_audioTried = false;
    void* m_alsa = nullptr; // the ALSA library, held while its error handler is ours
    int m_cursorCounter = 0;
    bool m_focused = true;
    TKeyTaps m_tapped;
    // The modifier keys as of the last key event translated: a mouse event carries none, and
    // the state SDL keeps is that of the newest event pumped, which may lie after it.
    unsigned m_modifiers = 0;
    bool m_minimized = false;
    bool m_firstPresent = true;
    bool m_controllersReady = false; // the game controller subsystem is up
    static constexpr std::uint64_t ControllerLookMs = 1000;
    std::uint64_t m_nextControllerLook = 0; // when to look for a controller plugged in
    void SendToDisplay(bool whole);
    TViewport m_windowViewport;
    TViewport m_outputViewport;              // where the renderer shows the frame, with a GPU
    std::vector<std::uint16_t> m_wholeFrame; // a frame made whole for the renderer's texture
    TSurfacePresenter m_presenter;           // shows it on the window's surface, without one
};

} // namespace mapedit
