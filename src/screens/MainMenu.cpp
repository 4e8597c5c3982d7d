#include "screens/MainMenu.h"

#include "cover/Vandakner.h"
#include "game/GameController.h"
#include "screens/AdviceAndOther.h"
#include "screens/Links.h"

namespace surati {

namespace {
constexpr float kOff = platform::kOffScreen;
constexpr float kSlide = 0.25f;
}  // namespace

void MainMenu::start() {
    gc = engine().scene().findComponent<GameController>();
    aao = engine().scene().findComponent<AdviceAndOther>();
}

void MainMenu::update() {
    // Held, not pressed: backmenu keeps a long hold from running it again.
    if (engine().input().backHeld && !backmenu) BackToMenu();
}

void MainMenu::Play() {
    engine().setPicture(gc->Opshi.child("Game/BgGame"), kGameBackground);
    backmenu = false;
    gc->PlayEffect(gc->Click);
    engine().tweens().localX(engine().scene().find("BgMenu"), -kOff, kSlide);
    engine().tweens().localX(engine().scene().find("BgGame"), 0.f, kSlide);
    if (gc->bannerV) gc->bannerV->show();
    CoverLock(*gc);
    engine().startSequence(node(), PlayWait());
}

void MainMenu::BackToMenu() {
    backmenu = true;
    gc->PlayEffect(gc->Click);
    engine().tweens().worldX(engine().scene().find("BgMenu"), 0.f, kSlide);
    engine().tweens().localX(engine().scene().find("BgGame"), kOff, kSlide);
    aao->ExitAdvice();
    aao->ExitAddAlmaz();
    aao->ExitAdsNotLoaded();
    CoverLock(*gc);
    if (gc->bannerV) gc->bannerV->hide();
    engine().startSequence(node(), BackToMenuWait());
}

void MainMenu::Rating() {
    gc->PlayEffect(gc->Click);
    // Stored before the link opens, whatever the device then makes of it.
    engine().prefs().setInt(keys::Rating, 1);
    engine().device().openLink(rateLink());
}

void MainMenu::RatingPlease() {
    Rating();
    aao->ExitReytingPlease();
}

void MainMenu::OtherGames() {
    gc->PlayEffect(gc->Click);
    engine().device().openLink(otherAppsLink());
}

void MainMenu::ExitButton() {
    gc->PlayEffect(gc->Click);
    engine().device().quit();
}

platform::Sequence MainMenu::PlayWait() {
    co_await platform::EndOfFrame{};
    if (gc) CoverRefresh(*gc);
}

// Resumes after the closes' refreshes of the same frame, so the menu ends
// with every cell locked.
platform::Sequence MainMenu::BackToMenuWait() {
    co_await platform::EndOfFrame{};
    if (gc) CoverLock(*gc);
}

}  // namespace surati
