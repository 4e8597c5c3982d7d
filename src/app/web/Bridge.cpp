// The browser front end's C++ half: the program with its store in browser
// storage, the page's calls handed to the session (app/front/Session.h), and
// each frame's drawing steps handed to the page, in pixels, to rasterise. The
// page (main.js) hands over input and time, draws, plays sounds and talks to
// storage; every rule stays in the session or deeper.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>

#include "app/Announcement.h"
#include "app/Program.h"
#include "app/Runner.h"
#include "app/SoundBank.h"
#include "app/Synth.h"
#include "app/Theme.h"
#include "app/front/Frames.h"
#include "app/front/Notice.h"
#include "app/front/Scripted.h"
#include "app/front/Session.h"
#include "game/GameController.h"
#include "game/Levels.h"
#include "game/Words.h"
#include "platform/DocumentPrefs.h"
#include "platform/FrameList.h"
#include "screens/Links.h"
#include "screens/ProgressScreen.h"

// ---- What the page provides (main.js, the `hooks` it gives the module) --------------------------

// clang-format off
EM_JS(int, js_store, (const char* document), {
    return Module.hooks.store(UTF8ToString(document)) ? 1 : 0;
});
EM_JS(void, js_draw, (const char* frame), { Module.hooks.draw(UTF8ToString(frame)); });
EM_JS(void, js_play, (const char* clip), { Module.hooks.play(UTF8ToString(clip)); });
EM_JS(void, js_open, (const char* url), { Module.hooks.open(UTF8ToString(url)); });
EM_JS(void, js_quit, (), { Module.hooks.quit(); });
EM_JS(void, js_copy, (const char* text), { Module.hooks.copy(UTF8ToString(text)); });
EM_JS(void, js_share, (const char* code), { Module.hooks.share(UTF8ToString(code)); });
EM_JS(void, js_install, (), { Module.hooks.install(); });
EM_JS(double, js_text_width, (const char* text, int px, int bold), {
    return Module.hooks.textWidth(UTF8ToString(text), px, bold);
});
EM_JS(int, js_picture_size, (const char* resource, int* out), {
    const size = Module.hooks.pictureSize(UTF8ToString(resource));
    if (!size) return 0;
    HEAP32[out >> 2] = size[0];
    HEAP32[(out >> 2) + 1] = size[1];
    return 1;
});
EM_JS(void, js_line, (int px, int bold, float* out), {
    const m = Module.hooks.line(px, bold);
    HEAPF32[out >> 2] = m.height;
    HEAPF32[(out >> 2) + 1] = m.ascent;
});
EM_JS(void, js_ink, (const char* text, int px, int bold, float* out), {
    const m = Module.hooks.ink(UTF8ToString(text), px, bold);
    HEAPF32[out >> 2] = m.top;
    HEAPF32[(out >> 2) + 1] = m.bottom;
});
// clang-format on

namespace surati::web {

namespace {

// The page's canvas fonts.
class PageFonts : public platform::FontMetrics {
  public:
    platform::LineMetrics line(int px, bool bold) override {
        float m[2] = {0.f, 0.f};
        js_line(px, bold, m);
        return {m[0], m[1]};
    }
    float width(std::string_view utf8, int px, bool bold) override {
        return static_cast<float>(js_text_width(std::string(utf8).c_str(), px, bold));
    }
    platform::Ink ink(std::string_view utf8, int px, bool bold) override {
        float m[2] = {0.f, 0.f};
        js_ink(std::string(utf8).c_str(), px, bold, m);
        return {m[0], m[1]};
    }
};

// Picture sizes from the page's list of what it ships, asked for one picture
// at a time as the game first names it: handing over all 415 at the start,
// as JSON to parse, held the first frame back.
class ListedSizes : public platform::PictureSizes {
  public:
    std::optional<platform::PixelSize> size(std::string_view resource) override {
        auto it = known_.find(resource);
        if (it != known_.end()) return it->second;
        std::string name(resource);
        int wh[2] = {0, 0};
        std::optional<platform::PixelSize> size;
        if (js_picture_size(name.c_str(), wh) && wh[0] > 0 && wh[1] > 0)
            size = platform::PixelSize{wh[0], wh[1]};
        known_.emplace(std::move(name), size);
        return size;
    }

  private:
    std::map<std::string, std::optional<platform::PixelSize>, std::less<>> known_;
};

nlohmann::json rgb(const platform::Color& c) {
    return {c.r, c.g, c.b};
}

std::string cssColor(const platform::Color& c, float alpha) {
    auto byte = [](float v) { return std::to_string(std::lround(v * 255.f)); };
    std::ostringstream out;
    out << "rgba(" << byte(c.r) << ", " << byte(c.g) << ", " << byte(c.b) << ", " << alpha << ")";
    return out.str();
}

const char* kindName(platform::StepKind k) {
    switch (k) {
        case platform::StepKind::Picture:
            return "picture";
        case platform::StepKind::Art:
            return "art";
        case platform::StepKind::Shape:
            return "shape";
        case platform::StepKind::Rect:
            return "rect";
        case platform::StepKind::Text:
            return "text";
    }
    return "rect";
}

// The frame as the page draws it, in drawable pixels: each step's box in
// whole pixels (pixelBox), text lines at whole pixels, and where the canvas
// sits. `next` is the picture to fetch ahead while `shown` is on screen.
nlohmann::json frameJson(const platform::FrameList& frame, const platform::Viewport& v,
                         const std::string& shown, const std::string& next) {
    const float unit = v.scale();
    nlohmann::json steps = nlohmann::json::array();
    bool showsLevel = false;
    for (const platform::DrawStep& s : frame.steps) {
        const platform::Viewport px = platform::pixelBox(v, s.box);
        nlohmann::json j = {{"kind", kindName(s.kind)},
                            {"box", {px.x, px.y, px.w, px.h}},
                            {"tint", rgb(s.tint)},
                            {"alpha", s.alpha}};
        if (!s.resource.empty()) j["resource"] = s.resource;
        if (s.kind == platform::StepKind::Art && s.nineSlice)
            j["slice"] = {s.sliceSource, s.sliceInset * unit};
        // A background's extension: drawn past the canvas, a part of its
        // picture, mirrored.
        if (s.bleeds) j["bleeds"] = true;
        if (s.flipX || s.flipY || s.source != platform::Box{0.f, 0.f, 1.f, 1.f}) {
            j["source"] = {s.source.x, s.source.y, s.source.w, s.source.h};
            j["flip"] = {s.flipX, s.flipY};
        }
        if (s.kind == platform::StepKind::Text) {
            j["px"] = s.pixelSize;
            j["bold"] = s.bold;
            nlohmann::json lines = nlohmann::json::array();
            for (const platform::TextLine& l : s.lines)
                lines.push_back(
                    {l.text, std::round(v.x + l.x * unit), std::round(v.y + l.baseline * unit)});
            j["lines"] = std::move(lines);
        }
        showsLevel = showsLevel || (!shown.empty() && s.resource == shown);
        steps.push_back(std::move(j));
    }
    nlohmann::json j = {{"viewport", {v.x, v.y, v.w, v.h}},
                        {"bars", rgb(frame.bars)},
                        {"steps", std::move(steps)},
                        {"ahead", nlohmann::json::array()}};
    // The level's picture, while it is drawn: the page keeps only it and the next.
    if (showsLevel) {
        j["level"] = shown;
        if (!next.empty()) j["ahead"].push_back(next);
    } else if (!shown.empty()) {
        j["ahead"].push_back(shown);  // so the game slides in with it
    }
    // The level pictures the page keeps: those drawn, and those fetched ahead.
    nlohmann::json keep = front::levelPicturesDrawn(frame);
    for (const auto& r : j["ahead"])
        if (std::find(keep.begin(), keep.end(), r) == keep.end()) keep.push_back(r);
    j["keep"] = std::move(keep);
    return j;
}

// The game in the page.
struct Page : front::Host {
    std::unique_ptr<Program> program;
    std::unique_ptr<front::Session> own;         // a player's
    std::unique_ptr<front::Scripted> scripting;  // a script's, in ?runner mode
    front::Session* session = nullptr;           // the one of the two the page has
    platform::DocumentPrefs* prefs = nullptr;    // the program's, told of writes lost later
    PageFonts fonts;
    ListedSizes sizes;
    std::unique_ptr<platform::FrameBuilder> builder;
    platform::Viewport viewport;
    platform::Box screen{0.f, 0.f, platform::kCanvasWidth,
                         platform::kCanvasHeight};  // the drawable
    bool scripted = false;  // the runner drives the frames; sounds and links stay for it
    std::string output;     // the last run's

    void draw() {
        if (const platform::FrameList* frame = session->picture(*builder, viewport.scale(), screen))
            show(*frame);
    }

    void show(const platform::FrameList& frame) override {
        // The next level's picture is fetched while this one is played.
        std::string shown, next;
        if (GameController* gc = program->game()) {
            shown = gc->Nkary.image() ? gc->Nkary.image()->picture : std::string{};
            if (int after = gc->storedLevel() + 1; after < kLevelCount) next = levelPicture(after);
        }
        js_draw(frameJson(frame, viewport, shown, next).dump().c_str());
    }

    void play(const std::string& clip) override { js_play(clip.c_str()); }
    void open(const std::string& url) override { js_open(webPageFor(url).c_str()); }
    void quit() override { js_quit(); }
    void copy(const std::string& text) override { js_copy(text.c_str()); }
    void share(const std::string& code) override { js_share(code.c_str()); }
    void install() override { js_install(); }

    ProgressScreen* progress() {
        platform::Ref<ProgressScreen> screen =
            program->engine().scene().findComponent<ProgressScreen>();
        return screen.get();
    }
};

Page* page = nullptr;  // the one game of the page, for the exported calls below

}  // namespace

}  // namespace surati::web

using surati::web::page;

extern "C" {

// Starts the game. `config` is JSON: "progress" (the stored document, "" for
// none), "network", "seed", "scripted",
// "firstAds" and "secondAds" (fill or not). Returns 0, or 1 when the stored
// progress could not be read: the game then starts empty, and the page keeps
// the stored text aside before anything overwrites it. The pictures and their
// sizes are asked of the page's hooks (pictureSize) as the game names them.
EMSCRIPTEN_KEEPALIVE int surati_start(const char* config) {
    using namespace surati;
    nlohmann::json c = nlohmann::json::parse(config, nullptr, false);
    if (!c.is_object()) c = nlohmann::json::object();
    auto* p = new web::Page();
    Options options;
    p->scripted = c.value("scripted", false);
    if (c.contains("seed") && c["seed"].is_number_unsigned())
        options.seed = c["seed"].get<std::uint64_t>();
    auto asked = [&c](const char* key) {
        return c.contains(key) && c[key].is_boolean() ? std::optional<bool>(c[key].get<bool>())
                                                      : std::nullopt;
    };
    options.firstAdsFill = advertsFill(asked("firstAds"), !p->scripted, settings::kFirstAdsFill);
    options.secondAdsFill = advertsFill(asked("secondAds"), !p->scripted, settings::kSecondAdsFill);
    auto prefs = std::make_unique<platform::DocumentPrefs>(
        c.value("progress", std::string{}),
        [](const std::string& document) { return js_store(document.c_str()) != 0; });
    const bool damaged = prefs->unreadable();
    p->prefs = prefs.get();
    p->program = Program::create(options, std::move(prefs), c.value("network", true),
                                 platform::Pictures([p](std::string_view resource) {
                                     return p->sizes.size(resource).has_value();
                                 }));
    p->builder = std::make_unique<platform::FrameBuilder>(p->fonts, p->sizes);
    // A script plays through its own session, as the native runner does.
    if (p->scripted) {
        p->scripting = std::make_unique<front::Scripted>(*p->program);
        p->session = &p->scripting->session();
    } else {
        p->own = std::make_unique<front::Session>(*p->program, *p);
        p->session = p->own.get();
    }
    // A script's frames are not shown: surati_run draws the frame it ends on.
    p->program->engine().onDraw = [p] {
        if (!p->scripted) p->draw();
    };
    page = p;
    return damaged ? 1 : 0;
}

// The drawable's size in pixels (CSS pixels times devicePixelRatio).
EMSCRIPTEN_KEEPALIVE void surati_resize(int w, int h) {
    if (!page) return;
    page->viewport = platform::fitCanvas(static_cast<float>(w), static_cast<float>(h));
    page->screen =
        platform::screenBox(page->viewport, static_cast<float>(w), static_cast<float>(h));
    page->session->repaint();
}

// The canvas was lost or a picture arrived: draw the next frame whatever it holds.
EMSCRIPTEN_KEEPALIVE void surati_repaint() {
    if (page) page->session->repaint();
}

// One frame of `seconds` of real time. Returns 1 while anything moves (the
// page then asks for the next animation frame), else 0.
EMSCRIPTEN_KEEPALIVE int surati_frame(double seconds) {
    if (!page || page->scripted) return 0;
    page->session->frame(seconds);
    return page->session->moving() ? 1 : 0;
}

// A pointer went down or up at a drawable pixel.
EMSCRIPTEN_KEEPALIVE void surati_pointer(int down, double px, double py) {
    if (!page || page->scripted) return;
    page->session->pointer(
        down != 0,
        platform::pixelToCanvas(page->viewport, static_cast<float>(px), static_cast<float>(py)));
}

// A key went down, by its KeyboardEvent.key name ("Escape", "Backspace", a
// character...); `repeat` while it is held. The browser's back button is
// "BrowserBack". Returns 1 when the game takes that key (the page then keeps
// it from the browser), else 0.
EMSCRIPTEN_KEEPALIVE int surati_key(const char* name, int repeat) {
    if (!page || page->scripted) return 0;
    return page->session->key(name, repeat != 0) ? 1 : 0;
}

// What a screen reader is told of the game now (its live region).
EMSCRIPTEN_KEEPALIVE const char* surati_said() {
    static std::string said;
    said = page ? surati::announcement(*page->program) : std::string{};
    return said.c_str();
}

// A write the page took was refused later (browser storage answers after
// the step): the next step writes everything again.
EMSCRIPTEN_KEEPALIVE void surati_unsaved() {
    if (page) page->prefs->unsaved();
}

EMSCRIPTEN_KEEPALIVE void surati_network(int online) {
    if (page) page->program->device().setNetwork(online != 0);
}

// The browser's reduced-motion setting, as the player set it.
EMSCRIPTEN_KEEPALIVE void surati_reduced_motion(int reduced) {
    if (page) page->program->device().setReducedMotion(reduced != 0);
}

// What the browser offers the progress screen: share (navigator.share),
// install (a kept beforeinstallprompt), and whether it keeps the site's data
// for good (navigator.storage.persisted(): 1, 0, or -1 when it cannot say).
EMSCRIPTEN_KEEPALIVE void surati_offers(int share, int install, int persisted) {
    if (!page) return;
    platform::HeadlessDevice& device = page->program->device();
    device.setShareable(share != 0);
    device.setInstallable(install != 0);
    device.setStorageKept(persisted < 0 ? std::nullopt : std::optional<bool>(persisted != 0));
}

// The code's entry field while it is open, as JSON [x, y, w, h, text]: its
// box in drawable pixels, for the page's own input element over it, and
// what it holds; "" while it is closed.
EMSCRIPTEN_KEEPALIVE const char* surati_entry_box() {
    static std::string box;
    box.clear();
    surati::ProgressScreen* screen = page ? page->progress() : nullptr;
    if (!screen || !screen->entryOpen()) return "";
    const platform::Node field = screen->EntryText.parent();
    const platform::Viewport b = platform::canvasToPixels(page->viewport, field.worldRect());
    box = nlohmann::json::array({b.x, b.y, b.w, b.h, screen->entry()})
              .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return box.c_str();
}

// The whole text of the page's input element, into the code's entry.
EMSCRIPTEN_KEEPALIVE void surati_entry_text(const char* text) {
    if (page && !page->scripted) page->session->enter(text);
}

// A link that carried a progress code after its #: the progress screen
// opens on it and asks before anything changes.
EMSCRIPTEN_KEEPALIVE void surati_open_code(const char* code) {
    if (!page || page->scripted) return;
    if (surati::ProgressScreen* screen = page->progress()) screen->openCode(code);
    page->session->repaint();
}

// The progress screen's code entry, opened from the page's notice that the
// progress vanished.
EMSCRIPTEN_KEEPALIVE void surati_enter_code() {
    if (!page || page->scripted) return;
    if (surati::ProgressScreen* screen = page->progress()) screen->openCode("");
}

// The levels solved, for the page's own hint on keeping the game.
EMSCRIPTEN_KEEPALIVE int surati_solved() {
    surati::GameController* gc = page ? page->program->game() : nullptr;
    return gc ? gc->storedLevel() : 0;
}

// Runs runner commands (docs/automation.md). Returns JSON: the exit status
// and what the runner wrote on its output and error streams.
EMSCRIPTEN_KEEPALIVE const char* surati_run(const char* script) {
    if (!page) return "";
    std::istringstream in(script);
    std::ostringstream out, err;
    // A player's page answers scripts too (the tests' `dump -`), on a
    // session of the script's own.
    if (!page->scripting)
        page->scripting = std::make_unique<surati::front::Scripted>(*page->program);
    surati::Runner runner(*page->program, *page->scripting, out, err,
                          [](const std::string&) -> std::string {
                              return "screenshot is not available in the page";
                          });
    int status = runner.run(in);
    page->output =
        nlohmann::json{{"status", status}, {"out", out.str()}, {"err", err.str()}}.dump();
    page->draw();
    return page->output.c_str();
}

// What the page asks of the game's rules rather than restating them: the
// folder of the level pictures, the game time of a first frame, and the
// notice that progress is not kept.
EMSCRIPTEN_KEEPALIVE const char* surati_level_pictures() {
    static const std::string folder(surati::kLevelPictures);
    return folder.c_str();
}

EMSCRIPTEN_KEEPALIVE float surati_frame_seconds() {
    return surati::Program::kFrameSeconds;
}

// The notice that progress is not kept, as the window shows it: its text,
// and the colours of its plate and its text, as CSS.
EMSCRIPTEN_KEEPALIVE const char* surati_notice() {
    namespace theme = surati::theme;
    static const std::string look =
        nlohmann::json{{"text", surati::front::kProgressNotKept},
                       {"plate", surati::web::cssColor(theme::kNotice, theme::kNoticeAlpha)},
                       {"ink", surati::web::cssColor(theme::kText, theme::kText.a)}}
            .dump();
    return look.c_str();
}

// The game's clips by name, one a line.
EMSCRIPTEN_KEEPALIVE const char* surati_clips() {
    static std::string names;
    names.clear();
    for (const surati::ClipSpec& c : surati::kClips) names += std::string(c.name) + "\n";
    return names.c_str();
}

// A clip's samples at a rate; their count in *count. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const float* surati_clip(const char* name, int rate, int* count) {
    static std::vector<float> samples;
    samples = surati::synthesize(name, rate);
    *count = static_cast<int>(samples.size());
    return samples.data();
}

}  // extern "C"
