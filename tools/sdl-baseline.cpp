// The least a windowed program does before its first frame: open a window
// where and as large as the game opens, with its flags (hidden until its
// renderer is made), make a renderer the way the game does, show the window,
// draw one frame, say so on standard output and end. tools/quality startup
// compares the game with it.
#include <SDL.h>

#include <algorithm>
#include <cstdio>

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    // Where the game opens on a first start: the largest 9:16 window that
    // fits the first display's usable area, in its middle.
    SDL_Rect usable{0, 0, 540, 960};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    const int h = std::min(usable.h, usable.w * 16 / 9), w = h * 9 / 16;
    SDL_Window* window =
        SDL_CreateWindow("baseline", usable.x + (usable.w - w) / 2, usable.y + (usable.h - h) / 2,
                         w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!window) return 1;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return 1;
    SDL_ShowWindow(window);
    SDL_SetRenderDrawColor(renderer, 20, 30, 40, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    std::puts("first frame");
    std::fflush(stdout);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
