/*
 * Shows a text and an OK button in a small SDL window and blocks until it is answered.
 * showMessageBox opens its own video subsystem, fonts, window and software renderer, so it needs
 * nothing set up beforehand. wrapText cuts the text to the window's width by asking the fonts how
 * wide each piece is, and the number of lines then sets the window's height. Each line becomes one
 * texture, made once and copied again at every redraw.
 */
#include "app/window/MessageBox.h"

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "app/window/Fonts.h"
#include "app/window/Title.h"
#include "platform/Strings.h"

namespace surati::window {

namespace {

constexpr int kWidth = 560;
constexpr int kPad = 24;
constexpr int kTextPx = 17;
constexpr int kButtonW = 96, kButtonH = 36;
constexpr const char* kButton = "OK";

// The longest start of `word` that fits, at least one character.
std::size_t fittingPrefix(std::string_view word, float width,
                          const std::function<float(std::string_view)>& measure) {
    // The first letter is taken without measuring, so the caller always moves forward even when
    // one letter is wider than the line. At 10 pixels a letter and a width of 35, "abcdef" gives
    // 3: the fourth letter would make it 40. Lengths are in bytes, and cuts fall between letters,
    // not inside a UTF-8 sequence.
    std::size_t fit = 0;
    for (const std::string& letter : platform::splitLetters(word)) {
        const std::size_t next = fit + letter.size();
        if (fit > 0 && measure(word.substr(0, next)) > width) break;
        fit = next;
    }
    return fit;
}

struct Texture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
};

Texture textTexture(SDL_Renderer* renderer, Fonts& fonts, const std::string& line, bool bold) {
    SDL_Surface* s = fonts.renderLine(line, kTextPx, bold);
    // An empty line has no surface; the empty Texture returned for it is skipped when drawing.
    if (!s) return {};
    Texture t{SDL_CreateTextureFromSurface(renderer, s), s->w, s->h};
    SDL_FreeSurface(s);
    return t;
}

}  // namespace

std::vector<std::string> wrapText(std::string_view text, float width,
                                  const std::function<float(std::string_view)>& measure) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The test is <= so that an empty text, or the end after a last line break, still gives an
    // empty line: "a\n" becomes "a" and "". The last line has no break, so its end is the text's
    // size, and start then passes it and ends the loop.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view rest = text.substr(start, end - start);
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        if (rest.empty()) lines.emplace_back();
        while (!rest.empty()) {
            // The most whole words that fit; else as much of the first word as fits.
            std::size_t cut = rest.size();
            // A rest that fits goes out whole. Otherwise the spaces are tried from the left and
            // the last one that still fits is the cut; the search stops at the first that is too
            // wide, as longer starts are taken to be no narrower.
            if (measure(rest) > width) {
                cut = std::string_view::npos;
                for (std::size_t space = rest.find(' '); space != std::string_view::npos;
                     space = rest.find(' ', space + 1)) {
                    if (measure(rest.substr(0, space)) > width) break;
                    cut = space;
                }
                // Not even the first word fits, so it is cut inside; what remains of it starts the
                // next line. The rest never begins with a space here, so the word is not empty and
                // the loop cannot stall.
                if (cut == std::string_view::npos)
                    cut = fittingPrefix(rest.substr(0, rest.find(' ')), width, measure);
            }
            lines.emplace_back(rest.substr(0, cut));
            rest.remove_prefix(cut);
            while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        }
        start = end + 1;
    }
    return lines;
}

bool showMessageBox(const std::string& text) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // Declared before the fonts, so on the early returns they are closed before the video
    // subsystem is quit. SDL counts these starts, so a subsystem someone else holds stays up.
    struct Quit {
        ~Quit() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
    } quit;
    std::ostringstream ignored;  // the caller falls back to SDL's box, which needs no fonts
    std::unique_ptr<Fonts> fonts = Fonts::open(ignored);
    if (!fonts) return false;

    // Line breaks at the end would only add empty lines above the button.
    std::string_view said = text;
    while (!said.empty() && said.back() == '\n') said.remove_suffix(1);
    const std::vector<std::string> lines =
        wrapText(said, kWidth - 2 * kPad,
                 [&](std::string_view s) { return fonts->width(s, kTextPx, false); });
    const int lineH = static_cast<int>(fonts->line(kTextPx, false).height);
    // Padding above the text, between text and button, and below the button. Two lines of 20
    // pixels give 24 + 40 + 24 + 36 + 24 = 148, and the button's top is then at 88.
    const int height = kPad + static_cast<int>(lines.size()) * lineH + kPad + kButtonH + kPad;
    SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          kWidth, height, SDL_WINDOW_HIDDEN);
    if (!window) return false;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        SDL_DestroyWindow(window);
        return false;
    }
    nameWindow(window);

    std::vector<Texture> drawn;
    for (const std::string& line : lines)
        drawn.push_back(textTexture(renderer, *fonts, line, false));
    const Texture label = textTexture(renderer, *fonts, kButton, true);
    const SDL_Rect button{(kWidth - kButtonW) / 2, height - kPad - kButtonH, kButtonW, kButtonH};
    auto draw = [&] {
        SDL_SetRenderDrawColor(renderer, 0x2b, 0x3a, 0x7a, 255);  // the game's blue
        SDL_RenderClear(renderer);
        int y = kPad;
        for (const Texture& t : drawn) {
            if (t.texture) {
                const SDL_Rect at{kPad, y, t.w, t.h};
                SDL_RenderCopy(renderer, t.texture, nullptr, &at);
            }
            // Moved on even without a texture, so an empty line leaves its gap.
            y += lineH;
        }
        SDL_SetRenderDrawColor(renderer, 0xff, 0xd6, 0x5c, 255);  // the focus ring's gold
        SDL_RenderFillRect(renderer, &button);
        if (label.texture) {
            // The text is rendered white and the colour mod multiplies it, so the label comes out
            // in exactly this dark blue.
            SDL_SetTextureColorMod(label.texture, 0x1d, 0x26, 0x50);
            const SDL_Rect at{button.x + (button.w - label.w) / 2,
                              button.y + (button.h - label.h) / 2, label.w, label.h};
            SDL_RenderCopy(renderer, label.texture, nullptr, &at);
        }
        SDL_RenderPresent(renderer);
    };
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    draw();
    for (bool open = true; open;) {
        SDL_Event e;
        if (!SDL_WaitEvent(&e)) break;
        switch (e.type) {
            case SDL_QUIT:
                open = false;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
                // The desktop may have lost the window's contents; nothing else redraws it, as the
                // box has no frame loop.
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED) draw();
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER ||
                    e.key.keysym.sym == SDLK_SPACE || e.key.keysym.sym == SDLK_ESCAPE)
                    open = false;
                break;
            case SDL_MOUSEBUTTONUP: {
                const SDL_Point p{e.button.x, e.button.y};
                if (SDL_PointInRect(&p, &button)) open = false;
                break;
            }
            default:
                break;
        }
    }
    // Textures belong to the renderer and are freed before it, and the renderer before its window.
    for (Texture& t : drawn)
        if (t.texture) SDL_DestroyTexture(t.texture);
    if (label.texture) SDL_DestroyTexture(label.texture);
    fonts.reset();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    return true;
}

}  // namespace surati::window
