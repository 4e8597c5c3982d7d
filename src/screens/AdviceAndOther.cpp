#include "screens/AdviceAndOther.h"

#include "cover/Vandakner.h"
#include "game/GameController.h"

namespace surati {

namespace {
// A panel and the backdrop are open at x = 0; these are their off-screen places.
constexpr float kLeft = -platform::kOffScreen;
constexpr float kRight = platform::kOffScreen;
constexpr float kSlide = 0.25f;
}  // namespace

void AdviceAndOther::start() {
    gc = engine().scene().findComponent<GameController>();
}

platform::Node AdviceAndOther::named(std::string_view name) const {
    return engine().scene().find(name);
}

void AdviceAndOther::click() {
    gc->PlayEffect(gc->Click);
}

void AdviceAndOther::Advice() {
    if (gc->win) return;
    engine().startSequence(node(), AgoWait());
    click();
    engine().tweens().worldX(named("BackgraundDark"), 0.f, 0.f);
    engine().tweens().worldX(named("HushumMenu"), 0.f, kSlide);
}

void AdviceAndOther::ExitAdvice() {
    click();
    engine().tweens().localX(named("HushumMenu"), kLeft, kSlide);
    engine().tweens().localX(named("BackgraundDark"), kLeft, 0.f);
    engine().startSequence(node(), ExitWait());
}

void AdviceAndOther::ExitHelpSolveWord() {
    // As ExitAdvice, but the cells stay locked: the word is solved.
    click();
    engine().tweens().localX(named("HushumMenu"), kLeft, kSlide);
    engine().tweens().localX(named("BackgraundDark"), kLeft, 0.f);
}

void AdviceAndOther::AddAlmaz() {
    if (gc->win) return;
    engine().startSequence(node(), AgoWait());
    click();
    engine().tweens().worldX(named("BackgraundDark"), 0.f, 0.f);
    engine().tweens().worldX(named("AvelacnelAlmazner"), 0.f, kSlide);
}

void AdviceAndOther::ExitAddAlmaz() {
    closeNotice("AvelacnelAlmazner");
}

void AdviceAndOther::NoInternet() {
    openNotice("NoInternet");
}

void AdviceAndOther::ExitNoInternet() {
    closeNotice("NoInternet");
}

void AdviceAndOther::AdsNotLoaded() {
    openNotice("AdsNotLoaded");
}

void AdviceAndOther::ExitAdsNotLoaded() {
    closeNotice("AdsNotLoaded");
}

void AdviceAndOther::ReytingPlease() {
    openNotice("ReytingPlease");
}

void AdviceAndOther::ExitReytingPlease() {
    closeNotice("ReytingPlease");
}

void AdviceAndOther::openNotice(std::string_view panel) {
    // Notices come up silently and at once: they answer something the game did.
    engine().startSequence(node(), AgoWait());
    engine().tweens().localX(named(panel), 0.f, 0.f);
    engine().tweens().worldX(named("BackgraundDark"), 0.f, 0.f);
}

void AdviceAndOther::closeNotice(std::string_view panel) {
    click();
    engine().tweens().localX(named(panel), kRight, kSlide);
    engine().tweens().worldX(named("BackgraundDark"), kLeft, 0.f);
    engine().startSequence(node(), ExitWait());
}

// Both passes wait for the end of the frame so that, of an open and a close
// issued in one frame, the later one decides whether the cells take taps.
platform::Sequence AdviceAndOther::AgoWait() {
    co_await platform::EndOfFrame{};
    if (gc) CoverLock(*gc);
}

platform::Sequence AdviceAndOther::ExitWait() {
    co_await platform::EndOfFrame{};
    if (gc) CoverRefresh(*gc);
}

}  // namespace surati
