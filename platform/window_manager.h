#pragma once

struct SDL_Window;

namespace mapedit {

// Whether a window manager looks after the window's display. Full screen is a request to it;
// on a bare X server (Xvfb, a kiosk) nobody answers and SDL waits a tenth of a second for
// nothing. Kept apart because the X11 headers define names such as Expose and None.
bool WindowManagerRuns(SDL_Window* window);

} // namespace mapedit
