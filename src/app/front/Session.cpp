#include "app/front/Session.h"

#include <algorithm>

#include "app/Program.h"
#include "app/front/Frames.h"
#include "platform/Strings.h"
#include "screens/Links.h"
#include "screens/MainMenu.h"
#include "screens/ProgressScreen.h"

namespace surati::front {

std::optional<KeyName> keyNamed(std::string_view name) {
    if (name == "Escape" || name == "GoBack" || name == "BrowserBack")
        return KeyName{true, Key::Letter, {}};
    if (name == "Backspace") return KeyName{false, Key::Backspace, {}};
    if (name == "Enter") return KeyName{false, Key::Enter, {}};
    if (name == "Tab") return KeyName{false, Key::Next, {}};
    if (name == "Shift+Tab") return KeyName{false, Key::Previous, {}};
    if (name == "Space" || name == " ") return KeyName{false, Key::Press, {}};
    if (platform::splitLetters(name).size() == 1) return KeyName{false, Key::Letter, name};
    return std::nullopt;
}

Session::Session(Program& program, Host& host, Pace pace)
    : program_(program), host_(host), pace_(pace) {}

double Session::nowFrame() const {
    return pace_ == Pace::Script ? Program::kFrameSeconds : 0.0;
}

float Session::step(double seconds) const {
    if (seconds <= 0.0) return 0.f;
    if (rested_ || seconds > kMaxStep)
        return std::min(Program::kFrameSeconds, static_cast<float>(seconds));
    return static_cast<float>(seconds);
}

void Session::frame(double seconds) {
    const float dt = step(seconds);
    framing_ = true;
    {
        platform::PrefsStep step(program_.prefs());
        // A script's advert stays on its card until the script ends it.
        overlay_.update(program_.ads(), pace_ == Pace::Script ? 0.f : dt);
        program_.frame(dt);
        // An advert that began or ended in the frame: the card is up, or
        // gone, for the input that comes before the next frame.
        overlay_.update(program_.ads(), 0.f);
    }
    framing_ = false;
    if (held_) {
        Held held = std::move(*held_);
        held_.reset();
        if (const platform::FrameList* shown = finish(std::move(held.frame), *held.builder))
            host_.show(*shown);
    }
    input_ = false;
    rested_ = !moving();
    if (rested_ && program_.prefs().restWanted()) program_.prefs().rest();
    if (host_.soundReady()) {
        for (const std::string& name : oncePerFrame(program_.recorded().take())) host_.play(name);
        // The looks' own sounds go beside the game's, outside its record.
        for (const std::string& name : oncePerFrame(program_.engine().takeLookSounds()))
            host_.play(name);
    }
    for (const std::string& url : program_.device().takeLinks())
        if (allowedLink(url)) host_.open(url);
    for (const std::string& text : program_.device().takeCopies()) host_.copy(text);
    for (const std::string& code : program_.device().takeShares()) host_.share(code);
    if (program_.device().takeInstall()) host_.install();
    if (program_.device().quitRequested()) host_.quit();
}

void Session::pointer(bool down, platform::Vec2 canvas) {
    if (!platform::onCanvas(canvas)) return;  // the bars: nothing is there
    // An advert on screen takes the pointer; the game is paused under it.
    if (overlay_.cardUp()) {
        if (!down) overlay_.release(program_.ads(), canvas);
    } else {
        platform::Input& input = program_.engine().input();
        if (pointerEvent(input, down, canvas) == PointerStep::FrameFirst) {
            frame(nowFrame());
            pointerEvent(input, down, canvas);
        }
    }
    input_ = true;  // after any frame it ran: the event still waits for one
}

bool Session::key(std::string_view name, bool repeat) {
    const std::optional<KeyName> k = keyNamed(name);
    if (!k) return false;
    if (k->back) {
        if (!repeat) back();
        return true;
    }
    const KeyStep step = typed(k->key, k->character);
    // A Tab that took the focus past the last control is the page's again.
    return step != KeyStep::Ignored || (k->key != Key::Next && k->key != Key::Previous);
}

// A key is handed to the game as the tap it stands for; an advert on screen
// takes no letters.
KeyStep Session::typed(Key k, std::string_view character) {
    platform::Engine& engine = program_.engine();
    KeyFocus& focus = program_.keyFocus();
    KeyStep step = KeyStep::Ignored;
    // While the code's entry is open, letters, digits and its keys are the entry's.
    if (ProgressScreen* screen = codeEntry(); screen && screen->typeEntry(k, character)) {
        input_ = true;
        return KeyStep::Delivered;
    }
    if (!overlay_.cardUp()) {
        step = typeKey(engine, k, character, &focus);
        if (step == KeyStep::FrameFirst) {
            frame(nowFrame());
            step = typeKey(engine, k, character, &focus);
        }
    }
    input_ = true;
    return step;
}

ProgressScreen* Session::codeEntry() {
    if (overlay_.cardUp()) return nullptr;
    platform::Ref<ProgressScreen> screen =
        program_.engine().scene().findComponent<ProgressScreen>();
    return screen && screen->entryOpen() ? screen.get() : nullptr;
}

bool Session::paste(std::string_view text) {
    ProgressScreen* screen = codeEntry();
    if (!screen) return false;
    screen->pasteEntry(text);
    input_ = true;
    return true;
}

bool Session::enter(std::string_view whole) {
    ProgressScreen* screen = codeEntry();
    if (!screen) return false;
    screen->setEntry(whole);
    input_ = true;
    return true;
}

void Session::back() {
    input_ = true;
    // The back key closes an advert on screen, as on a phone.
    if (overlay_.back(program_.ads())) return;
    platform::Input& input = program_.engine().input();
    input.backHeld = true;
    frame(nowFrame());
    input.backHeld = false;
}

bool Session::moving() const {
    return program_.engine().moving() || program_.ads().waiting() || overlay_.cardUp();
}

const platform::FrameList* Session::picture(platform::FrameBuilder& builder, float unit,
                                            platform::Box screen) {
    platform::FrameList frame = builder.build(program_.engine().scene(), unit, screen);
    builder.append(frame, overlay_.scene());
    program_.keyFocus().update(program_.engine());
    builder.append(frame, program_.keyFocus().scene());
    if (framing_) {
        held_ = Held{std::move(frame), &builder};
        return nullptr;
    }
    return finish(std::move(frame), builder);
}

// Only after the frame's step has the store said whether it kept the frame's
// changes: inside it they are merely pending.
const platform::FrameList* Session::finish(platform::FrameList frame,
                                           platform::FrameBuilder& builder) {
    if (!program_.progressKept()) notice_.show(kProgressNotKept);
    builder.append(frame, notice_.scene());
    if (shown_ && *shown_ == frame) return nullptr;
    shown_ = std::move(frame);
    return &*shown_;
}

platform::FrameList Session::gameAhead(platform::FrameBuilder& builder, float unit,
                                       platform::Box screen) {
    platform::Scene& scene = program_.engine().scene();
    platform::Node game = scene.find("BgGame");
    const float x = game.worldPosition().x;
    if (!game.visible() || x == 0.f) return {};
    // A look only, put back before anything else sees the scene: the screen
    // where it will rest, with the background Play gives it.
    const platform::Vec2 was = game.drawOffset();
    platform::ImageElement* image = game.image();
    const std::string had = image ? image->picture : std::string{};
    game.setDrawOffset({was.x - x, was.y});
    program_.engine().setPicture(game, kGameBackground);
    platform::FrameList frame = builder.build(scene, unit, screen);
    game.setDrawOffset(was);
    if (image) image->picture = had;
    return frame;
}

}  // namespace surati::front
