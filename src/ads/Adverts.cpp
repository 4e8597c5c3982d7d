// The advert side of the hub: banner, interstitial, rewarded videos and what
// they pay.
#include "game/GameController.h"

namespace surati {

void GameController::RequestRewardBasedVideo() {}
void GameController::RequestInterstitial() {}
void GameController::RequestBanner() {}
void GameController::PakoviVideoReklam() {}
void GameController::DubleTenAds() {}
void GameController::AlmazMenuAds() {}
void GameController::PlacementDubleTen() {}
void GameController::PlacementAlmazMenu() {}
void GameController::HandleRewardBasedVideoRewardedTwo(const platform::Reward&) {
    doubledPrize();
}
void GameController::HandleRewardBasedVideoRewarded(const platform::Reward&) {
    diamondsReward();
}
Sequence GameController::ReklamWait() {
    co_return;
}
void GameController::doubledPrize() {}
void GameController::diamondsReward() {}

}  // namespace surati
