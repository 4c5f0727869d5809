/*
 * Gets a window's X11 id through SDL's window-manager query.
 */
#include "frontend/native_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace frontend {

uint64_t NativeWindowId(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo reads this version, so it must be set first.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info)) return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
    // info.info is a union; subsystem tells which member is valid.
    if (info.subsystem == SDL_SYSWM_X11) return static_cast<uint64_t>(info.info.x11.window);
#endif
    return 0;
}

} // namespace frontend
