#include "app/front/Scripted.h"

#include <utility>

#include "app/Program.h"

namespace surati::front {

Scripted::Scripted(Program& program) : session_(program, *this, Pace::Script) {}

void Scripted::frame() {
    session_.frame(Program::kFrameSeconds);
}

void Scripted::tap(platform::Vec2 canvas) {
    session_.pointer(true, canvas);
    session_.pointer(false, canvas);
    frame();
}

bool Scripted::key(std::string_view name) {
    const std::optional<KeyName> k = keyNamed(name);
    if (!k) return false;
    if (k->back) {
        back();
    } else {
        session_.key(name);
        frame();
    }
    return true;
}

void Scripted::back() {
    // Closing an advert runs no frame of the session's own: the script's
    // line still ends with one, in which the game hears how it ended.
    const bool advert = session_.overlay().cardUp();
    session_.back();
    if (advert) frame();
}

std::vector<std::string> Scripted::takeLinks() {
    return std::exchange(links_, {});
}

platform::FrameList Scripted::picture(platform::FrameBuilder& builder) {
    session_.repaint();
    const platform::FrameList* shown = session_.picture(
        builder, 1.f, platform::Box{0.f, 0.f, platform::kCanvasWidth, platform::kCanvasHeight});
    return shown ? *shown : platform::FrameList{};
}

}  // namespace surati::front
