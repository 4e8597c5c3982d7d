// The advert card over the game: its countdown and what it pays, how it
// closes, and that nothing of the paused game shows through it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "DrawnFixture.h"
#include "app/Theme.h"
#include "app/front/AdOverlay.h"
#include "platform/SimulatedAds.h"

namespace surati::testing {
namespace {

using platform::Vec2;

class AdCard : public Screens {
  protected:
    void SetUp() override {
        Screens::SetUp();
        withAdverts();
        startGame();
        showGame();
    }
    // The add-diamonds video, as its button plays it.
    void playVideo() {
        gc().AlmazMenuAds();
        frame();
        overlay.update(*net, 0.f);
        ASSERT_NE(net->showing(), platform::AdShowing::None);
        ASSERT_TRUE(overlay.cardUp());
    }
    front::AdOverlay overlay;
};

TEST_F(AdCard, CountsDownThenTheVideoPays) {
    int before = prefs.getInt(keys::Almaz);
    playVideo();
    // Drawn over the game, which it darkens; the taps are the card's.
    auto shot = std::make_unique<Shot>();
    shot->s = shooter->render(*engine, &overlay.scene());
    if (const char* dir = std::getenv("SURATI_SHOT_DIR"))
        IMG_SavePNG(shot->s, (std::filesystem::path(dir) / "advert.png").c_str());
    platform::Rect title = overlay.scene().findPath("AdCard/Title").worldRect();
    EXPECT_GT(shot->differing(title, shot->at({title.left - 2, title.bottom - 2})), 20);
    EXPECT_TRUE(overlay.release(*net, {0, 0}));
    EXPECT_NE(net->showing(), platform::AdShowing::None) << "a tap off the close button closed it";
    overlay.update(*net, front::AdOverlay::kVideoSeconds - 1.f);
    EXPECT_NE(net->showing(), platform::AdShowing::None) << "ended before its time";
    overlay.update(*net, 1.1f);
    seconds(1.5);
    overlay.update(*net, 0.f);
    EXPECT_FALSE(overlay.cardUp());
    EXPECT_EQ(prefs.getInt(keys::Almaz), before + 20);
}

// The add-diamonds panel, caught by the card as it begins to slide away, is
// not seen stopped half-way: the card hides the paused game whole, and the
// panel finishes its slide once the card is gone.
TEST_F(AdCard, HidesThePausedGameWholeAndThePanelFinishesItsSlideAfter) {
    aao().AddAlmaz();
    seconds(1);
    platform::Node panel = find("AvelacnelAlmazner");
    ASSERT_NEAR(panel.worldPosition().x, 0.f, 0.5f);
    gc().AlmazMenuAds();  // from the panel's button: the panel leaves as the video starts
    frame();
    overlay.update(*net, 0.f);
    ASSERT_TRUE(overlay.cardUp());
    auto shot = std::make_unique<Shot>();
    shot->s = shooter->render(*engine, &overlay.scene());
    const SDL_Color card = bytes(theme::kAdCard);
    for (Vec2 p : {Vec2{panel.worldPosition().x, -300.f}, Vec2{0.f, -700.f}, Vec2{-400.f, 600.f}}) {
        SDL_Color c = shot->at(p);
        EXPECT_EQ(std::abs(c.r - card.r) + std::abs(c.g - card.g) + std::abs(c.b - card.b), 0)
            << "the game shows through at " << p.x << ", " << p.y;
    }
    overlay.update(*net, front::AdOverlay::kVideoSeconds + 0.1f);  // watched to the end
    frame();
    overlay.update(*net, 0.f);
    seconds(1);
    EXPECT_FALSE(overlay.cardUp());
    EXPECT_FLOAT_EQ(panel.worldPosition().x, 1300.f);
}

TEST_F(AdCard, ClosedEarlyByItsButtonItPaysNothing) {
    int before = prefs.getInt(keys::Almaz);
    playVideo();
    platform::Vec2 close = overlay.scene().findPath("AdCard/Close").worldRect().center();
    EXPECT_TRUE(overlay.release(*net, close));
    seconds(1.5);
    overlay.update(*net, 0.f);
    EXPECT_FALSE(overlay.cardUp());
    EXPECT_EQ(net->showing(), platform::AdShowing::None);
    EXPECT_EQ(prefs.getInt(keys::Almaz), before);
    EXPECT_FALSE(overlay.back(*net)) << "the back key is the game's again";
    EXPECT_FALSE(overlay.release(*net, close));
}

TEST_F(AdCard, TheBackKeyClosesIt) {
    int before = prefs.getInt(keys::Almaz);
    playVideo();
    EXPECT_TRUE(overlay.back(*net));
    seconds(1.5);
    overlay.update(*net, 0.f);
    EXPECT_FALSE(overlay.cardUp());
    EXPECT_EQ(prefs.getInt(keys::Almaz), before);
}

}  // namespace
}  // namespace surati::testing
