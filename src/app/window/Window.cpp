#include "app/window/Window.h"

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "app/Modules.h"
#include "app/Program.h"
#include "app/QuietStderr.h"
#include "app/SoundBank.h"
#include "app/front/Session.h"
#include "app/window/DesktopDevice.h"
#include "app/window/Film.h"
#include "app/window/Fonts.h"
#include "app/window/FrameAhead.h"
#include "app/window/PictureDecoder.h"
#include "app/window/Placement.h"
#include "app/window/Renderer.h"
#include "app/window/Title.h"
#include "platform/FrameList.h"
#include "platform/SqlitePrefs.h"
#include "platform/Strings.h"

namespace surati {

namespace {

constexpr Uint32 kFrameMs = 16;       // about 60 frames a second while anything moves
constexpr Uint32 kIdleTickMs = 1000;  // at rest, a frame a second hears the services

// SDL's video, the window and its renderer, closed in the reverse order.
struct SdlWindow {
    std::unique_ptr<window::Video> video;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    ~SdlWindow() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
    }
};

}  // namespace

namespace window {

Video::~Video() {
    SDL_Quit();
}

std::unique_ptr<Video> openVideo(std::ostream& err) {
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
    if (started && !(invisible && !(asked && SDL_strcasecmp(asked, driver) == 0)))
        return std::make_unique<Video>();
    err << "surati: no display to open a window on"
        << (started ? std::string{} : std::string(" (") + SDL_GetError() + ")")
        << "; to play without one: surati --headless --script FILE\n";
    if (started) SDL_Quit();
    return nullptr;
}

}  // namespace window

namespace {

// The game in a window: open it, then handle events and run frames until it closes.
class GameWindow : front::Host {
  public:
    GameWindow(const Options& options, std::unique_ptr<window::Video> video, std::ostream& err)
        : options_(options), err_(err) {
        sdl_.video = std::move(video);
    }
    ~GameWindow() override {
        if (program_) program_->engine().onDraw = nullptr;
    }

    // False after saying why, or once `start` has given no game.
    bool open(const std::function<Program*()>& start);
    void run();
    // Where the window was, for the next start; a folder that cannot be
    // written loses only that.
    void keepPlacement() { placement_.keep(); }

  private:
    void handle(const SDL_Event& e);
    void pointer(bool down, float mx, float my);
    bool begin(const std::function<Program*()>& start, int w, int h);
    void runFrame();
    void draw();
    void drawGameAhead();
    void prepare(const platform::FrameList& frame);
    void presented();
    void openSound();
    void updateViewport();
    void repaint();
    void toggleFullScreen();
    platform::Vec2 toCanvas(float mx, float my) const;

    // What a frame hands over; until the sound device opens, the clips wait for it.
    bool soundReady() const override { return audio_ != nullptr; }
    void play(const std::string& clip) override { audio_->play(clipNamed(clip)); }
    void open(const std::string& url) override { device_->openLink(url); }
    void quit() override { running_ = false; }
    void copy(const std::string& text) override { SDL_SetClipboardText(text.c_str()); }
    void show(const platform::FrameList& frame) override;
    // The program's engine: a new one once the progress was replaced.
    platform::Engine& engine() { return program_->engine(); }

    const Options& options_;
    std::ostream& err_;
    // Set once the game has started (see begin).
    Program* program_ = nullptr;
    std::optional<front::Session> session_;
    SdlWindow sdl_;  // destroyed after everything that draws in it
    std::unique_ptr<window::Fonts> fonts_;
    std::unique_ptr<platform::Audio> audio_;
    std::unique_ptr<window::DesktopDevice> device_;
    window::PictureDecoder decoder_;  // outlives the renderer, which takes from it
    std::unique_ptr<window::Renderer> renderer_;
    std::unique_ptr<window::FrameAhead> ahead_;  // the first frame, until shown
    std::unique_ptr<platform::PngSizes> sizes_;
    std::unique_ptr<platform::FrameBuilder> builder_;
    std::unique_ptr<window::Film> film_ = window::Film::fromEnvironment(err_);
    platform::Viewport viewport_;
    bool repaint_ = true;     // the window needs a picture whatever the scene does
    bool shown_ = false;      // a first frame was presented
    bool gameAhead_ = false;  // the game screen was drawn ahead, out of sight
    bool running_ = true;
    Uint64 last_ = 0;
    Uint64 nextFrame_ = 0;
    std::optional<SDL_FingerID> finger_;
    window::WindowPlacement placement_;
};

void GameWindow::toggleFullScreen() {
    placement_.toggleFullScreen(sdl_.window);
    repaint();
}

bool GameWindow::open(const std::function<Program*()>& start) {
    const window::Rect place = placement_.open(
        (options_.dataDir ? *options_.dataDir : platform::defaultDataDir()) / "window");
    // Hidden until the game has started: a copy that cannot start shows none.
    sdl_.window =
        SDL_CreateWindow("სურათი", place.x, place.y, place.w, place.h,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN |
                             (placement_.fullScreen() ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (!sdl_.window) {
        err_ << "surati: cannot open a window (" << SDL_GetError()
             << "); to play without one: surati --headless --script FILE\n";
        return false;
    }
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(sdl_.window, &w, &h);
    viewport_ = platform::fitCanvas(static_cast<float>(w), static_cast<float>(h));

    // Making the renderer takes long: meanwhile, on another thread, the fonts
    // open, the game starts (its store may wait on the disk) and its first
    // frame is drawn in memory. Nothing else touches the game until it is done.
    std::future<bool> started =
        std::async(std::launch::async, [this, &start, w, h] { return begin(start, w, h); });
    sdl_.renderer = SDL_CreateRenderer(sdl_.window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!sdl_.renderer) sdl_.renderer = SDL_CreateRenderer(sdl_.window, -1, SDL_RENDERER_SOFTWARE);
    if (!started.get()) return false;
    if (!sdl_.renderer) {
        err_ << "surati: cannot draw in the window (" << SDL_GetError() << ")\n";
        return false;
    }
    // Named once the renderer is made: making it may make the window anew.
    window::nameWindow(sdl_.window);
    SDL_ShowWindow(sdl_.window);
    if (ahead_ && ahead_->show(sdl_.renderer)) {
        SDL_RenderPresent(sdl_.renderer);
        presented();
    }
    renderer_ =
        std::make_unique<window::Renderer>(sdl_.renderer, engine().pictures(), *fonts_, &decoder_);
    updateViewport();
    // The renderer draws the same frame next, from what the picture was drawn from.
    if (ahead_) renderer_->adopt(ahead_->handOn());
    ahead_.reset();
    repaint();
    last_ = nextFrame_ = SDL_GetTicks64();
    return true;
}

bool GameWindow::begin(const std::function<Program*()>& start, int w, int h) {
    fonts_ = window::Fonts::open(err_);
    if (!fonts_) return false;
    program_ = start();
    if (!program_) return false;
    session_.emplace(*program_, static_cast<front::Host&>(*this));
    device_ = std::make_unique<window::DesktopDevice>(program_->device(), err_);
    sizes_ = std::make_unique<platform::PngSizes>(engine().pictures());
    builder_ = std::make_unique<platform::FrameBuilder>(*fonts_, *sizes_);
    engine().onDraw = [this] { draw(); };
    last_ = SDL_GetTicks64();
    runFrame();  // draws nothing: there is no renderer yet
    if (const platform::FrameList* frame = session_->picture(
            *builder_, viewport_.scale(),
            platform::screenBox(viewport_, static_cast<float>(w), static_cast<float>(h)))) {
        prepare(*frame);
        ahead_ = window::FrameAhead::draw(*frame, viewport_, w, h, engine().pictures(), *fonts_,
                                          &decoder_);
    }
    return true;
}

// The first frame's pictures, decoded on worker threads for the frame drawn
// ahead (which also takes the lines its texts were fitted with: fitting draws
// each line to measure its ink).
void GameWindow::prepare(const platform::FrameList& frame) {
    std::vector<window::PictureDecoder::Wanted> pictures;
    for (const platform::DrawStep& s : frame.steps) {
        if (s.kind == platform::StepKind::Art) pictures.push_back({s.resource, 0, 0});
        if (s.kind == platform::StepKind::Picture) {
            platform::Viewport px = platform::toPixels(viewport_, s.box);
            pictures.push_back(
                {s.resource, static_cast<int>(std::ceil(px.w)), static_cast<int>(std::ceil(px.h))});
        }
    }
    decoder_.start(engine().pictures(), pictures);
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
    session_->repaint();
}

// The frame as a list, drawn only when it differs from the one on screen.
void GameWindow::draw() {
    if (!renderer_) return;  // the first frame is drawn ahead (see begin)
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_.renderer, &w, &h);
    if (const platform::FrameList* frame = session_->picture(
            *builder_, viewport_.scale(),
            platform::screenBox(viewport_, static_cast<float>(w), static_cast<float>(h))))
        show(*frame);
}

void GameWindow::show(const platform::FrameList& frame) {
    if (film_) {
        renderer_->draw(film_->staged(frame), viewport_);
        film_->take(sdl_.renderer, engine().time());
    } else {
        renderer_->draw(frame, viewport_);
    }
    SDL_RenderPresent(sdl_.renderer);
    presented();
}

// The first slide into the game would otherwise decode, upload and fit all
// that the game screen shows on its first frames, which then come late and
// jump. Drawn once into a texture nobody sees, at the menu's first rest.
void GameWindow::drawGameAhead() {
    gameAhead_ = true;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_.renderer, &w, &h);
    const platform::FrameList frame = session_->gameAhead(
        *builder_, viewport_.scale(),
        platform::screenBox(viewport_, static_cast<float>(w), static_cast<float>(h)));
    if (frame.steps.empty()) return;
    // Into the back buffer, which is never presented before the next frame
    // is drawn over all of it (a texture of its own would leave the
    // rasteriser's work for the window's first frames); a pixel read back
    // makes the rasteriser do that work now.
    renderer_->draw(frame, viewport_);
    SDL_Rect one{0, 0, 1, 1};
    Uint32 pixel = 0;
    SDL_RenderReadPixels(sdl_.renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, sizeof pixel);
}

// Once there is a picture to look at, the sound loads; when only the start is
// timed, the game ends there.
void GameWindow::presented() {
    if (shown_) return;
    shown_ = true;
    if (options_.quitAfterFirstFrame) {
        std::cout << "first frame" << std::endl;
        program_->device().quit();
        return;
    }
    openSound();
}

// The sound libraries load, and the device opens.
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
    session_->frame(seconds);
    nextFrame_ = now + kFrameMs;
}

void GameWindow::pointer(bool down, float mx, float my) {
    session_->pointer(down, toCanvas(mx, my));
}

void GameWindow::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            running_ = false;
            break;
        case SDL_WINDOWEVENT:
            placement_.fitFrame(sdl_.window);
            placement_.placeOutOfFullScreen(sdl_.window);
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                e.window.event == SDL_WINDOWEVENT_RESTORED) {
                updateViewport();
                repaint();
            }
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_MOVED)
                placement_.noteWindowed(sdl_.window);
            break;
        case SDL_RENDER_DEVICE_RESET:
        case SDL_RENDER_TARGETS_RESET:
            renderer_ =
                std::make_unique<window::Renderer>(sdl_.renderer, engine().pictures(), *fonts_);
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
                    session_->key("Escape", e.key.repeat != 0);
                    break;
                case SDLK_BACKSPACE:
                    session_->key("Backspace");
                    break;
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                    // Alt+Enter is full screen, as in games.
                    if (!(e.key.keysym.mod & KMOD_ALT)) {
                        session_->key("Enter");
                    } else if (!e.key.repeat) {
                        toggleFullScreen();
                    }
                    break;
                case SDLK_F11:  // full screen, as in the desktop's own programs
                    if (!e.key.repeat) toggleFullScreen();
                    break;
                case SDLK_TAB:
                    session_->key((e.key.keysym.mod & KMOD_SHIFT) ? "Shift+Tab" : "Tab");
                    break;
                case SDLK_v:
                    // A progress code pasted into its entry.
                    if (e.key.keysym.mod & KMOD_CTRL) {
                        if (char* text = SDL_GetClipboardText()) {
                            session_->paste(text);
                            SDL_free(text);
                        }
                    }
                    break;

                default:
                    break;
            }
            break;
        case SDL_TEXTINPUT:
            for (const std::string& c : platform::splitLetters(e.text.text)) session_->key(c);
            break;
        default:
            break;
    }
}

void GameWindow::run() {
    while (running_) {
        // Wait for an event, for the next frame while anything moves, else for the slow tick.
        bool moving = session_->moving();
        Uint64 now = SDL_GetTicks64();
        Uint32 timeout =
            moving ? static_cast<Uint32>(nextFrame_ > now ? nextFrame_ - now : 0) : kIdleTickMs;
        SDL_Event e;
        bool got =
            timeout == 0 ? SDL_PollEvent(&e) : SDL_WaitEventTimeout(&e, static_cast<int>(timeout));
        for (; got && running_; got = SDL_PollEvent(&e)) handle(e);
        if (!running_) break;
        if (!gameAhead_ && shown_ && !moving && !session_->inputWaiting()) drawGameAhead();
        // At rest only input, a repaint or the slow tick make a frame; while
        // anything moves, frames keep to the frame rate.
        now = SDL_GetTicks64();
        bool due = moving ? now >= nextFrame_
                          : (session_->inputWaiting() || repaint_ || now >= last_ + kIdleTickMs);
        if (!due) continue;
        repaint_ = false;
        runFrame();
    }
}

}  // namespace

namespace window {

int runGameWindow(const Options& options, const std::function<Program*()>& start,
                  std::unique_ptr<Video> video, std::ostream& err) {
    GameWindow window(options, std::move(video), err);
    if (!window.open(start)) return 1;
    window.run();
    window.keepPlacement();
    return 0;
}

}  // namespace window

}  // namespace surati
