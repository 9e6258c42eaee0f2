#pragma once

struct SDL_Window;

namespace mapedit {

// Whether a window manager looks after the window's display. Full screen is a request to it;
// on a bare X server (Xvfb, a kiosk) nobody answers and SDL waits a tenth of a second for
// nothing. Kept apart because the X11 headers define names such as Expose and None.
bool WindowManagerRuns(SDL_Window* window);

// Sets the window's legacy title (WM_NAME) from UTF-8 text. SDL writes the title there converted
// to the C library's locale but labelled Latin-1, which garbles any text beyond it; window lists
// and tools that read WM_NAME then show nonsense. Here the title goes in as compound text, which
// carries Cyrillic whatever the locale. Does nothing on displays other than X11.
void SetLegacyWindowTitle(SDL_Window* window, const char* utf8);

} // namespace mapedit
