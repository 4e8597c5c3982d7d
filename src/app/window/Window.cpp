#include "app/window/Window.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>

#include "answer/Typing.h"
#include "app/Program.h"
#include "app/SoundBank.h"
#include "app/window/AdOverlay.h"
#include "app/window/DesktopDevice.h"
#include "app/window/Fonts.h"
#include "app/window/FrameState.h"
#include "app/window/Letterbox.h"
#include "app/window/MixerAudio.h"
#include "app/window/QuietStderr.h"
#include "app/window/Renderer.h"
#include "platform/Strings.h"

namespace surati {

namespace {

constexpr int kStartWidth = 540;
constexpr int kStartHeight = 960;
constexpr Uint32 kFrameMs = 16;       // about 60 frames a second while anything moves
constexpr Uint32 kIdleTickMs = 1000;  // at rest, a frame a second hears the services
constexpr float kMaxStep = 0.1f;      // game time per frame, at most

struct SdlWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    ~SdlWindow() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        IMG_Quit();
        SDL_Quit();
    }
};

}  // namespace

int runWindow(Program& program, std::ostream& err) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // Touch is read as fingers; the mouse events SDL makes from it would tap twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SdlWindow sdl;
    bool started = false;
    {
        window::QuietStderr quiet;
        started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    }
    // With no display SDL falls back to drivers that show nothing; use them
    // only when asked for by name.
    const char* driver = started ? SDL_GetCurrentVideoDriver() : nullptr;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    bool invisible =
        driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                   std::strcmp(driver, "evdev") == 0);
    if (!started || (invisible && !(asked && SDL_strcasecmp(asked, driver) == 0))) {
        err << "surati: no display to open a window on"
            << (started ? std::string{} : std::string(" (") + SDL_GetError() + ")")
            << "; to play without one: ./play --headless --script FILE\n";
        return 1;
    }
    std::unique_ptr<window::Fonts> fonts = window::Fonts::open(err);
    if (!fonts) return 1;
    IMG_Init(IMG_INIT_PNG);
    sdl.window =
        SDL_CreateWindow("სურათი", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kStartWidth,
                         kStartHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!sdl.window) {
        err << "surati: cannot open a window (" << SDL_GetError()
            << "); to play without one: ./play --headless --script FILE\n";
        return 1;
    }
    sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!sdl.renderer) sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl.renderer) {
        err << "surati: cannot draw in the window (" << SDL_GetError() << ")\n";
        return 1;
    }

    platform::Engine& engine = program.engine();
    window::MixerAudio audio(err);
    window::DesktopDevice device(program.device(), err);
    auto renderer = std::make_unique<window::Renderer>(sdl.renderer, engine.pictures(), *fonts);
    window::Viewport viewport;
    window::FrameState state;
    window::AdOverlay overlay;
    platform::SimulatedAdNetwork& ads = program.ads();
    bool repaint = true;  // the window needs a picture whatever the scene does

    auto updateViewport = [&] {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(sdl.renderer, &w, &h);
        viewport = window::fitCanvas(static_cast<float>(w), static_cast<float>(h));
    };
    updateViewport();
    auto toCanvas = [&](float mx, float my) {
        int ww = 0, wh = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(sdl.window, &ww, &wh);
        SDL_GetRendererOutputSize(sdl.renderer, &dw, &dh);
        return window::windowToCanvas(static_cast<float>(ww), static_cast<float>(wh),
                                      static_cast<float>(dw), static_cast<float>(dh), mx, my);
    };

    // Drawing is the engine's draw step; it draws only when the picture changed.
    engine.onDraw = [&] {
        std::size_t print = window::sceneFingerprint(engine.scene()) * 31 +
                            window::sceneFingerprint(overlay.scene());
        if (!repaint && print == state.lastDrawn) return;
        renderer->draw(engine.scene(), viewport);
        renderer->draw(overlay.scene(), viewport, false);
        SDL_RenderPresent(sdl.renderer);
        state.lastDrawn = print;
        repaint = false;
        if (program.options().quitAfterFirstFrame) program.device().quit();
    };

    platform::Input& input = engine.input();
    Uint64 last = SDL_GetTicks64();
    Uint64 nextFrame = last;
    bool running = true;
    // A frame of game time: real time since the last one, clamped.
    auto runFrame = [&] {
        Uint64 now = SDL_GetTicks64();
        float dt = std::min(kMaxStep, static_cast<float>(now - last) / 1000.f);
        last = now;
        overlay.update(ads, dt);
        engine.frame(dt);
        for (const std::string& name : window::oncePerFrame(program.recorded().take()))
            audio.play(clipNamed(name));
        for (const std::string& url : program.device().takeLinks()) device.openLink(url);
        if (program.device().quitRequested()) device.quit();
        device.reap();
        nextFrame = now + kFrameMs;
    };
    std::optional<SDL_FingerID> finger;
    auto pointer = [&](bool down, float mx, float my) {
        platform::Vec2 p = toCanvas(mx, my);
        if (!platform::onCanvas(p)) return;  // the bars: nothing is there
        state.input = true;
        // An advert on screen takes the pointer; the game is paused under it.
        if (overlay.cardUp()) {
            if (!down) overlay.release(ads, p);
            return;
        }
        if (window::pointerEvent(input, down, p) == window::PointerStep::FrameFirst) {
            runFrame();
            window::pointerEvent(input, down, p);
        }
    };
    // A key is handed to the game as the tap it stands for; an advert on
    // screen takes no letters.
    auto key = [&](Key k, std::string_view character = {}) {
        state.input = true;
        if (overlay.cardUp()) return;
        if (typeKey(engine, k, character) == KeyStep::FrameFirst) {
            runFrame();
            typeKey(engine, k, character);
        }
    };

    while (running) {
        bool active = window::moving(engine) || input.backHeld || ads.waiting() || overlay.cardUp();
        Uint64 now = SDL_GetTicks64();
        Uint32 timeout =
            active ? static_cast<Uint32>(nextFrame > now ? nextFrame - now : 0) : kIdleTickMs;
        SDL_Event e;
        bool got =
            timeout == 0 ? SDL_PollEvent(&e) : SDL_WaitEventTimeout(&e, static_cast<int>(timeout));
        while (got) {
            switch (e.type) {
                case SDL_QUIT:
                    running = false;
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                        e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                        e.window.event == SDL_WINDOWEVENT_RESTORED) {
                        updateViewport();
                        repaint = true;
                    }
                    break;
                case SDL_RENDER_DEVICE_RESET:
                case SDL_RENDER_TARGETS_RESET:
                    renderer =
                        std::make_unique<window::Renderer>(sdl.renderer, engine.pictures(), *fonts);
                    repaint = true;
                    break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP:
                    if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                        pointer(e.type == SDL_MOUSEBUTTONDOWN, static_cast<float>(e.button.x),
                                static_cast<float>(e.button.y));
                    break;
                case SDL_FINGERDOWN:
                case SDL_FINGERUP: {
                    // The first finger down is the primary pointer until it lifts.
                    bool down = e.type == SDL_FINGERDOWN;
                    if (down && finger) break;
                    if (!down && (!finger || *finger != e.tfinger.fingerId)) break;
                    finger = down ? std::optional<SDL_FingerID>(e.tfinger.fingerId) : std::nullopt;
                    int ww = 0, wh = 0;
                    SDL_GetWindowSize(sdl.window, &ww, &wh);
                    pointer(down, e.tfinger.x * static_cast<float>(ww),
                            e.tfinger.y * static_cast<float>(wh));
                    break;
                }
                case SDL_KEYDOWN:
                case SDL_KEYUP:
                    if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
                        // The back key closes an advert on screen, as on a phone.
                        bool closed = e.type == SDL_KEYDOWN && overlay.back(ads);
                        input.backHeld = e.type == SDL_KEYDOWN && !closed;
                        state.input = true;
                    } else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_BACKSPACE) {
                        key(Key::Backspace);
                    } else if (e.type == SDL_KEYDOWN && (e.key.keysym.sym == SDLK_RETURN ||
                                                         e.key.keysym.sym == SDLK_KP_ENTER)) {
                        key(Key::Enter);
                    }
                    break;
                case SDL_TEXTINPUT:
                    for (const std::string& c : platform::splitLetters(e.text.text))
                        key(Key::Letter, c);
                    break;
                default:
                    break;
            }
            got = SDL_PollEvent(&e);
        }
        if (!running) break;
        now = SDL_GetTicks64();
        // At rest only input, a repaint or the slow tick make a frame; while
        // anything moves, frames keep to the frame rate.
        bool due =
            active ? now >= nextFrame : (state.input || repaint || now >= last + kIdleTickMs);
        if (!due) continue;
        runFrame();
        state.input = false;
        if (device.quitRequested()) running = false;
    }
    engine.onDraw = nullptr;
    return 0;
}

}  // namespace surati
