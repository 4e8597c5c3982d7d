#include "app/window/Window.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstring>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>

#include "app/Modules.h"
#include "app/Program.h"
#include "app/QuietStderr.h"
#include "app/SoundBank.h"
#include "app/front/Session.h"
#include "app/window/DesktopDevice.h"
#include "app/window/Fonts.h"
#include "app/window/PictureDecoder.h"
#include "app/window/Renderer.h"
#include "platform/FrameList.h"
#include "platform/Strings.h"

namespace surati {

namespace {

constexpr int kStartWidth = 540;
constexpr int kStartHeight = 960;
constexpr Uint32 kFrameMs = 16;       // about 60 frames a second while anything moves
constexpr Uint32 kIdleTickMs = 1000;  // at rest, a frame a second hears the services

// SDL's video, the window and its renderer, closed in the reverse order.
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

// Starts SDL's video on a display a player can see; false after saying why.
bool startVideo(std::ostream& err) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // Touch is read as fingers; the mouse events SDL makes from it would tap twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    bool started = false;
    {
        QuietStderr quiet;
        started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    }
    // With no display SDL falls back to drivers that show nothing; use them
    // only when asked for by name.
    const char* driver = started ? SDL_GetCurrentVideoDriver() : nullptr;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    bool invisible =
        driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                   std::strcmp(driver, "evdev") == 0);
    if (started && !(invisible && !(asked && SDL_strcasecmp(asked, driver) == 0))) return true;
    err << "surati: no display to open a window on"
        << (started ? std::string{} : std::string(" (") + SDL_GetError() + ")")
        << "; to play without one: ./play --headless --script FILE\n";
    return false;
}

// The game in a window: open it, then handle events and run frames until it closes.
class GameWindow : front::Host {
  public:
    GameWindow(Program& program, std::ostream& err)
        : program_(program), engine_(program.engine()), err_(err), session_(program, *this) {}
    ~GameWindow() override { engine_.onDraw = nullptr; }

    bool open();
    void run();

  private:
    void handle(const SDL_Event& e);
    void pointer(bool down, float mx, float my);
    void runFrame();
    void draw();
    void prepare();
    void openSound();
    void updateViewport();
    void repaint();
    platform::Vec2 toCanvas(float mx, float my) const;

    // What a frame hands over; until the sound device opens, the clips wait for it.
    bool soundReady() const override { return audio_ != nullptr; }
    void play(const std::string& clip) override { audio_->play(clipNamed(clip)); }
    void open(const std::string& url) override { device_->openLink(url); }
    void quit() override { running_ = false; }

    Program& program_;
    platform::Engine& engine_;
    std::ostream& err_;
    front::Session session_;
    SdlWindow sdl_;  // destroyed after everything that draws in it
    std::unique_ptr<window::Fonts> fonts_;
    std::unique_ptr<platform::Audio> audio_;
    std::unique_ptr<window::DesktopDevice> device_;
    window::PictureDecoder decoder_;  // outlives the renderer, which takes from it
    std::unique_ptr<window::Renderer> renderer_;
    std::unique_ptr<platform::PngSizes> sizes_;
    std::unique_ptr<platform::FrameBuilder> builder_;
    platform::Viewport viewport_;
    bool repaint_ = true;  // the window needs a picture whatever the scene does
    bool running_ = true;
    Uint64 last_ = 0;
    Uint64 nextFrame_ = 0;
    std::optional<SDL_FingerID> finger_;
};

bool GameWindow::open() {
    if (!startVideo(err_)) return false;
    fonts_ = window::Fonts::open(err_);
    if (!fonts_) return false;
    IMG_Init(IMG_INIT_PNG);
    sdl_.window =
        SDL_CreateWindow("სურათი", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kStartWidth,
                         kStartHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!sdl_.window) {
        err_ << "surati: cannot open a window (" << SDL_GetError()
             << "); to play without one: ./play --headless --script FILE\n";
        return false;
    }
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(sdl_.window, &w, &h);
    viewport_ = platform::fitCanvas(static_cast<float>(w), static_cast<float>(h));
    device_ = std::make_unique<window::DesktopDevice>(program_.device(), err_);
    sizes_ = std::make_unique<platform::PngSizes>(engine_.pictures());
    builder_ = std::make_unique<platform::FrameBuilder>(*fonts_, *sizes_);
    engine_.onDraw = [this] { draw(); };

    // Making the renderer takes long: the game's first frame runs meanwhile on
    // another thread, and prepares what the next one draws (see prepare).
    // Nothing else touches the game until it is done.
    last_ = SDL_GetTicks64();
    std::future<void> started = std::async(std::launch::async, [this] { runFrame(); });
    sdl_.renderer = SDL_CreateRenderer(sdl_.window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!sdl_.renderer) sdl_.renderer = SDL_CreateRenderer(sdl_.window, -1, SDL_RENDERER_SOFTWARE);
    started.get();
    if (!sdl_.renderer) {
        err_ << "surati: cannot draw in the window (" << SDL_GetError() << ")\n";
        return false;
    }
    renderer_ =
        std::make_unique<window::Renderer>(sdl_.renderer, engine_.pictures(), *fonts_, &decoder_);
    updateViewport();
    last_ = nextFrame_ = SDL_GetTicks64();
    return true;
}

// Before the renderer is there: the pictures of the frame are decoded on
// worker threads, and its texts fitted (fitting draws each line to measure
// its ink; the renderer takes those drawings).
void GameWindow::prepare() {
    std::vector<window::PictureDecoder::Wanted> pictures;
    for (const platform::DrawStep& s : builder_->build(engine_.scene(), viewport_.scale()).steps) {
        if (s.kind == platform::StepKind::Art) pictures.push_back({s.resource, 0, 0});
        if (s.kind == platform::StepKind::Picture) {
            platform::Viewport px = platform::toPixels(viewport_, s.box);
            pictures.push_back(
                {s.resource, static_cast<int>(std::ceil(px.w)), static_cast<int>(std::ceil(px.h))});
        }
    }
    decoder_.start(engine_.pictures(), pictures);
}

void GameWindow::updateViewport() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_.renderer, &w, &h);
    viewport_ = platform::fitCanvas(static_cast<float>(w), static_cast<float>(h));
}

platform::Vec2 GameWindow::toCanvas(float mx, float my) const {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(sdl_.window, &ww, &wh);
    SDL_GetRendererOutputSize(sdl_.renderer, &dw, &dh);
    return platform::windowToCanvas(static_cast<float>(ww), static_cast<float>(wh),
                                    static_cast<float>(dw), static_cast<float>(dh), mx, my);
}

void GameWindow::repaint() {
    repaint_ = true;
    session_.repaint();
}

// The frame as a list, drawn only when it differs from the one on screen.
void GameWindow::draw() {
    if (!renderer_) {
        prepare();
        return;
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_.renderer, &w, &h);
    const platform::FrameList* frame = session_.picture(
        *builder_, viewport_.scale(),
        platform::screenBox(viewport_, static_cast<float>(w), static_cast<float>(h)));
    if (!frame) return;
    renderer_->draw(*frame, viewport_);
    SDL_RenderPresent(sdl_.renderer);
    if (!audio_) {
        if (program_.options().quitAfterFirstFrame) {
            std::cout << "first frame" << std::endl;
            program_.device().quit();
            return;
        }
        openSound();
    }
}

// The sound libraries load, and the device opens, once there is a picture to look at.
void GameWindow::openSound() {
    std::string why;
    using Open = platform::Audio* (*)(std::ostream*);
    if (auto open =
            reinterpret_cast<Open>(moduleEntry("surati-sound.so", "surati_sound_open", why)))
        audio_.reset(open(&err_));
    if (audio_) return;
    err_ << "surati: no sound: " << why << "; playing without sound\n";
    struct Silence : platform::Audio {
        void play(const platform::Clip&) override {}
    };
    audio_ = std::make_unique<Silence>();
}

// A frame of the real time since the last one.
void GameWindow::runFrame() {
    Uint64 now = SDL_GetTicks64();
    const double seconds = static_cast<double>(now - last_) / 1000.0;
    last_ = now;
    session_.frame(seconds);
    nextFrame_ = now + kFrameMs;
}

void GameWindow::pointer(bool down, float mx, float my) {
    session_.pointer(down, toCanvas(mx, my));
}

void GameWindow::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            running_ = false;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                e.window.event == SDL_WINDOWEVENT_RESTORED) {
                updateViewport();
                repaint();
            }
            break;
        case SDL_RENDER_DEVICE_RESET:
        case SDL_RENDER_TARGETS_RESET:
            renderer_ =
                std::make_unique<window::Renderer>(sdl_.renderer, engine_.pictures(), *fonts_);
            repaint();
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
            if (down && finger_) break;
            if (!down && (!finger_ || *finger_ != e.tfinger.fingerId)) break;
            finger_ = down ? std::optional<SDL_FingerID>(e.tfinger.fingerId) : std::nullopt;
            int ww = 0, wh = 0;
            SDL_GetWindowSize(sdl_.window, &ww, &wh);
            pointer(down, e.tfinger.x * static_cast<float>(ww),
                    e.tfinger.y * static_cast<float>(wh));
            break;
        }
        case SDL_KEYDOWN:
            // Characters come as text input; these are the named keys.
            switch (e.key.keysym.sym) {
                case SDLK_ESCAPE:
                case SDLK_AC_BACK:
                    session_.key("Escape", e.key.repeat != 0);
                    break;
                case SDLK_BACKSPACE:
                    session_.key("Backspace");
                    break;
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                    session_.key("Enter");
                    break;
                default:
                    break;
            }
            break;
        case SDL_TEXTINPUT:
            for (const std::string& c : platform::splitLetters(e.text.text)) session_.key(c);
            break;
        default:
            break;
    }
}

void GameWindow::run() {
    while (running_) {
        // Wait for an event, for the next frame while anything moves, else for the slow tick.
        bool moving = session_.moving();
        Uint64 now = SDL_GetTicks64();
        Uint32 timeout =
            moving ? static_cast<Uint32>(nextFrame_ > now ? nextFrame_ - now : 0) : kIdleTickMs;
        SDL_Event e;
        bool got =
            timeout == 0 ? SDL_PollEvent(&e) : SDL_WaitEventTimeout(&e, static_cast<int>(timeout));
        for (; got && running_; got = SDL_PollEvent(&e)) handle(e);
        if (!running_) break;
        // At rest only input, a repaint or the slow tick make a frame; while
        // anything moves, frames keep to the frame rate.
        now = SDL_GetTicks64();
        bool due = moving ? now >= nextFrame_
                          : (session_.inputWaiting() || repaint_ || now >= last_ + kIdleTickMs);
        if (!due) continue;
        repaint_ = false;
        runFrame();
    }
}

}  // namespace

namespace window {

int runGameWindow(Program& program, std::ostream& err) {
    GameWindow window(program, err);
    if (!window.open()) return 1;
    window.run();
    return 0;
}

}  // namespace window

}  // namespace surati
