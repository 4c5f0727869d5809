#pragma once
// The window system's id of an SDL window. Kept apart because the window
// system's headers define macros (None, Bool...) that clash with the engine's names.
#include <cstdint>

struct SDL_Window;

namespace frontend {

/// The X11 window id, 0 on another window system or when SDL does not say.
uint64_t NativeWindowId(SDL_Window* window);

} // namespace frontend
