// The least a windowed program does before its first frame: open a window
// where and as large as the game opens, with its flags (hidden until its
// renderer is made), make a renderer the way the game does, show the window,
// draw one frame, say so on standard output and end. tools/quality startup
// compares the game with it. With --texture the frame is one picture of the
// window's size, uploaded and drawn blended over the clear: what any program
// that shows a picture pays for its first one.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const bool texture = argc > 1 && std::strcmp(argv[1], "--texture") == 0;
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
    if (texture) {
        int pw = w, ph = h;
        SDL_GetRendererOutputSize(renderer, &pw, &ph);
        SDL_Surface* picture =
            SDL_CreateRGBSurfaceWithFormat(0, pw, ph, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!picture) return 1;
        // A gradient, so that nothing about the pixels is special.
        for (int y = 0; y < ph; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(
                static_cast<std::uint8_t*>(picture->pixels) + y * picture->pitch);
            for (int x = 0; x < pw; ++x)
                row[x] = 0xff000000u | std::uint32_t(x * 255 / pw) << 16 |
                         std::uint32_t(y * 255 / ph) << 8 | 0x60u;
        }
        SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, picture);
        SDL_FreeSurface(picture);
        if (!t) return 1;
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_RenderCopy(renderer, t, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        SDL_DestroyTexture(t);
    } else {
        SDL_RenderPresent(renderer);
    }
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
