#pragma once

struct SDL_Window;

namespace surati::window {

// The game's name, in Georgian, on the window for the task bar and the
// window list. SDL names an X window through the C library's locale, which
// the game never sets, so the name is written there as UTF-8 itself.
void nameWindow(SDL_Window* window);

}  // namespace surati::window
