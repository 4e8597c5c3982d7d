// The advert side of the hub: banner, interstitial, rewarded videos and what
// they pay.
#include <climits>

#include "BuildSettings.h"
#include "game/GameController.h"
#include "screens/AdviceAndOther.h"

namespace surati {

namespace {

// A balance near the largest int stays there instead of wrapping negative.
int addSaturating(int balance, int amount) {
    // The sum is formed in a wider type, where two ints cannot overflow, and only then clamped: a
    // balance of INT_MAX - 5 plus 20 comes back as INT_MAX. A sum below INT_MIN is held there in
    // the same way.
    long long sum = static_cast<long long>(balance) + amount;
    if (sum > INT_MAX) return INT_MAX;
    if (sum < INT_MIN) return INT_MIN;
    return static_cast<int>(sum);
}

}  // namespace

// ---- Requests -----------------------------------------------------------------------------------

void GameController::RequestRewardBasedVideo() {
    platform::FirstAdService* ads = engine().firstAds();
    if (!ads) return;
    // The video belongs to the service and comes back by reference, so only its address is kept
    // here. With no service the pointer is left as it was, which is why the code that shows a
    // video tests it first.
    rewardBasedVideo = &ads->rewardedVideo();
    rewardBasedVideo->load(platform::AdRequest{}, rewardedUnit);
}

void GameController::RequestInterstitial() {
    platform::FirstAdService* ads = engine().firstAds();
    if (!ads) return;
    contin = ads->createInterstitial(videopakovi);
    contin->load(platform::AdRequest{});
}

void GameController::RequestBanner() {
    platform::FirstAdService* ads = engine().firstAds();
    if (!ads) return;
    platform::AdRequest request;
    bannerV = ads->createBanner(banner, platform::BannerPosition::Bottom);
    bannerV->load(request);
    // The banner is requested early but hidden at once; it stays out of sight until other code
    // shows it.
    bannerV->hide();
}

void GameController::PakoviVideoReklam() {
    // With no advert created or none loaded yet this does nothing, and the game goes on without
    // one.
    if (contin && contin->isLoaded()) contin->show();
}

// ---- Rewarded videos ----------------------------------------------------------------------------

namespace {

bool secondReady(platform::Engine& engine) {
    platform::SecondAdService* second = engine.secondAds();
    return second && second->isReady(settings::kPlacement);
}

// Shows the first service's video with `handler` as the one reward handler of
// this show: one left from an earlier show must not run for it.
void showFirstVideo(GameController& gc, void (GameController::*handler)(const platform::Reward&)) {
    // The reward may arrive after the controller is gone. The Ref then tests false and the reward
    // is dropped, where a captured plain pointer would dangle.
    Ref<GameController> self = gc.engine().scene().refTo(gc);
    gc.rewardBasedVideo->clearRewardHandler();
    gc.rewardBasedVideo->setRewardHandler([self, handler](const platform::Reward& reward) {
        if (self) (self.get()->*handler)(reward);
    });
    gc.rewardBasedVideo->show();
}

// Neither service has a video: say why.
void noVideo(GameController& gc) {
    if (!gc.aao) return;
    if (gc.engine().device().hasNetwork())
        gc.aao->AdsNotLoaded();
    else
        gc.aao->NoInternet();
}

}  // namespace

// The second service is asked first and the first service's video is the fallback; a notice
// appears when neither is ready. Both ways of showing a video end in doubledPrize().
void GameController::DubleTenAds() {
    if (secondReady(engine())) {
        PlayEffect(Click);
        PlacementDubleTen();
        return;
    }
    if (rewardBasedVideo && rewardBasedVideo->isLoaded()) {
        showFirstVideo(*this, &GameController::HandleRewardBasedVideoRewardedTwo);
        return;
    }
    noVideo(*this);
}

void GameController::AlmazMenuAds() {
    // Closed ahead of the checks, so the panel goes away whether a video plays or a notice
    // follows.
    if (aao) aao->ExitAddAlmaz();
    if (secondReady(engine())) {
        PlacementAlmazMenu();
        return;
    }
    if (rewardBasedVideo && rewardBasedVideo->isLoaded()) {
        showFirstVideo(*this, &GameController::HandleRewardBasedVideoRewarded);
        return;
    }
    noVideo(*this);
}

void GameController::PlacementDubleTen() {
    platform::SecondAdService* second = engine().secondAds();
    // Tested here as well as in the caller, so a direct call with no service or an unready
    // placement does nothing.
    if (!second || !second->isReady(settings::kPlacement)) return;
    Ref<GameController> self = engine().scene().refTo(*this);
    second->show(settings::kPlacement, [self](platform::ShowResult result) {
        // Any result other than Finished pays nothing.
        if (self && result == platform::ShowResult::Finished) self->doubledPrize();
    });
}

void GameController::PlacementAlmazMenu() {
    platform::SecondAdService* second = engine().secondAds();
    if (!second || !second->isReady(settings::kPlacement)) return;
    Ref<GameController> self = engine().scene().refTo(*this);
    second->show(settings::kPlacement, [self](platform::ShowResult result) {
        if (self && result == platform::ShowResult::Finished) self->diamondsReward();
    });
}

void GameController::HandleRewardBasedVideoRewardedTwo(const platform::Reward&) {
    // Dropped before paying, so a second reward report from the same show finds no handler and
    // cannot pay twice.
    if (rewardBasedVideo) rewardBasedVideo->clearRewardHandler();
    doubledPrize();
}

void GameController::HandleRewardBasedVideoRewarded(const platform::Reward&) {
    if (rewardBasedVideo) rewardBasedVideo->clearRewardHandler();
    diamondsReward();
}

// ---- What they pay ------------------------------------------------------------------------------

void GameController::doubledPrize() {
    PrizeN.setAnimatorEnabled(false);  // the label stays where it is put
    Node label = engine().scene().find("Prize");
    Node place = engine().scene().find("Double10");
    tweens().local(label, place.localPosition(), 0.f);
    DublTen.hide();
    // prizeBool keeps the event to one per raise. The prize is assigned, not added to, so a
    // repeated call leaves the same amount.
    if (!prizeBool) events.add(GameEvent::Kind::PrizeRaised, kRaisedPrize);
    prizeBool = true;
    prize = kRaisedPrize;
    PrizeText.setText(prizeLabel(prize));
}

void GameController::diamondsReward() {
    prize = kRaisedPrize;
    // Starts from the stored balance, not from score, and is written back before the sequence
    // starts: the payment does not depend on the animation reaching its end.
    score = addSaturating(prefs().getInt(keys::Almaz), prize);
    prefs().setInt(keys::Almaz, score);
    engine().startSequence(node(), ReklamWait());
}

Sequence GameController::ReklamWait() {
    co_await platform::Wait{0.1};
    TriggerIn(InCoinEffect);
    // The coin sound and the new figure wait for the effect's animator state to run its length.
    // score is read on resuming, so a change made during the wait is what the label shows.
    float length = InCoinEffect.animatorStateLength();
    co_await platform::Wait{length};
    PlayEffect(Coin);
    ScoreText.setText(std::to_string(score));
}

}  // namespace surati
