// For tests of the sdl backend: the SDL window that shows a top-level window.
#pragma once

#include <SDL.h>

namespace px::win::test {

// The id of the SDL window at a screen position (a top-level window's top-left corner); 0 when
// none is there.
inline Uint32 SdlWindowAt(int x, int y) {
    for (Uint32 id = 1; id < 256; ++id) {
        SDL_Window* window = SDL_GetWindowFromID(id);
        int wx = 0, wy = 0;
        if (!window) continue;
        SDL_GetWindowPosition(window, &wx, &wy);
        if (wx == x && wy == y) return id;
    }
    return 0;
}

}  // namespace px::win::test
