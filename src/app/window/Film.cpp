/*
 * Saves each frame it is handed as a numbered PNG and logs it with its game time in frames.txt,
 * when SURATI_FILM names a folder. fromEnvironment makes the folder and empties the log; staged
 * recolours the bars in a copy of the frame, and take reads back what the renderer's target holds.
 * After a failed take the later ones return at once.
 */
#include "app/window/Film.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

#include "app/window/Png.h"

namespace surati::window {

std::unique_ptr<Film> Film::fromEnvironment(std::ostream& err) {
    const char* folder = std::getenv("SURATI_FILM");
    if (!folder || !*folder) return nullptr;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        err << "surati: cannot film into " << folder << ": " << ec.message() << '\n';
        return nullptr;
    }
    // Emptied here because take only appends: lines of an earlier film would otherwise stay ahead
    // of the new ones.
    std::ofstream(std::filesystem::path(folder) / "frames.txt", std::ios::trunc);
    return std::unique_ptr<Film>(new Film(folder));
}

platform::FrameList Film::staged(const platform::FrameList& frame) const {
    platform::FrameList f = frame;
    f.bars = kUncovered;
    return f;
}

void Film::take(SDL_Renderer* renderer, double gameTime) {
    if (failed_) return;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    std::string png;
    const bool ok = surface &&
                    SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                         surface->pixels, surface->pitch) == 0 &&
                    encodePng(surface, png);
    if (surface) SDL_FreeSurface(surface);
    char name[32];
    // Padded with zeros so that names sort in the order taken: 00000.png, then 00001.png.
    std::snprintf(name, sizeof name, "%05d.png", taken_++);
    std::ofstream out(folder_ / name, std::ios::binary);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    std::ofstream(folder_ / "frames.txt", std::ios::app) << name << ' ' << gameTime << '\n';
    // One film is enough to lose: a full disk stops it, not the game.
    failed_ = !ok || !out;
}

}  // namespace surati::window
