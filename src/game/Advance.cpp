// Completion of a level: the advance button, the prize, the next level and the
// victory screen.
#include <climits>

#include "answer/AllSymbolsScr.h"
#include "game/GameController.h"
#include "screens/AdviceAndOther.h"

namespace surati {

namespace {

// A balance near the largest int must not wrap into a negative one.
int addSaturated(int balance, int amount) {
    if (amount > 0 && balance > INT_MAX - amount) return INT_MAX;
    return balance + amount;
}

}  // namespace

void GameController::NextTeam() {
    // The banner is still on screen while it slides away: a double tap must
    // not skip a level and pay twice.
    if (advancing) return;
    advancing = true;
    for (int i = 0; i < static_cast<int>(Vandak2.size()); ++i) prefs().remove(keys::kletka(i));
    Saved();
    tweens().localY(engine().scene().find("Right"), kBannerDown, 0.25f);
    for (Node& tile : Klavyaturan) {
        tweens().fadeImage(tile, 0.f, 0.5f, platform::Clock::Unscaled);
        tweens().fadeText(tile.findWithText(), 0.f, 0.5f, platform::Clock::Unscaled);
    }
    tweens().fadeImage(Nkary, 0.f, 0.5f, platform::Clock::Unscaled);
    tweens().fadeImage(Ramka, 0.f, 0.5f, platform::Clock::Unscaled);
    if (aao) tweens().fadeImage(aao->RightImage, 0.f, 0.5f, platform::Clock::Unscaled);
    for (Node& slot : CurrSymbols) slot.destroy();
    for (Node& tile : Klavyaturan) {
        tile.show();
        tile.setHitEnabled(true);
    }
    engine().startSequence(node(), WaitForNextTeam());
}

void GameController::Saved() {
    prefs().setInt(keys::NumberQ, prefs().getInt(keys::NumberQ) + 1);
    events.add(GameEvent::Kind::LevelStored, prefs().getInt(keys::NumberQ));
    // A copy of the main file alone is then never more than a level behind.
    prefs().checkpoint();
}

Sequence GameController::WaitForNextTeam() {
    // Step 0: the prize is paid at once, shown later.
    PrizeN.setAnimatorEnabled(true);
    PrizeN.fireTrigger("In");
    prize = prizeBool ? kRaisedPrize : kPrize;
    score = addSaturated(prefs().getInt(keys::Almaz), prize);
    prefs().setInt(keys::Almaz, score);
    events.add(GameEvent::Kind::PrizePaid, score);
    // The openings are given back in the press's own step, with the cells it
    // closed: stored 0.9 s later, a game stopped in between would start the
    // next level with the cells closed and the openings spent.
    clickVandak = 5;
    prefs().setInt(keys::ClickVandak, 5);
    co_await platform::Wait{0.9};

    // Step 1.
    clickVandak = 5;
    prefs().setInt(keys::ClickVandak, 5);
    if (numberQuestion < static_cast<int>(questions.size())) {
        PlayEffect(Coin);
        ScoreText.setText(std::to_string(prefs().getInt(keys::Almaz)));
        score = prefs().getInt(keys::Almaz);
        if (aao) aao->RightImage.hide();
    } else {
        Win();
        // The balance shown is the one stored, should the player come back
        // to the game screen from the victory.
        ScoreText.setText(std::to_string(prefs().getInt(keys::Almaz)));
        score = prefs().getInt(keys::Almaz);
        tweens().localX(engine().scene().find("BgGame"), platform::kOffScreen, 0.25f);
    }
    const int n = prefs().getInt(keys::NumberQ);
    const int RekAdmAnj = n + 1;
    if ((n + 2) % 4 == 0) {
        RequestInterstitial();
    } else if ((n + 1) % 4 == 0) {
        // The wait lasts the clip's length also when sound is off.
        co_await platform::Wait{Coin.length};
        // Step 2.
        PakoviVideoReklam();
    }
    if (engine().device().hasNetwork() && prefs().getInt(keys::Rating) != 1 &&
        RekAdmAnj % 13 == 0 && aao)
        aao->ReytingPlease();
    co_await platform::Wait{0.05};

    // Step 3.
    RefreshGame();
    // A wrong answer left reported when the whole-word hint won must not
    // silence the first full wrong answer of the new level.
    if (auto letters = engine().scene().findComponent<AllSymbolsScr>()) letters->lose = false;
    const int stored = prefs().getInt(keys::NumberQ);
    if (stored != 0 && stored != 1 && bannerV) bannerV->show();
    win = false;
    advancing = false;
}

void GameController::Win() {
    PlayEffect(Victory);
    prefs().setInt(keys::NumberQ, prefs().getInt(keys::NumberQ) - 1);
    events.add(GameEvent::Kind::LevelStored, prefs().getInt(keys::NumberQ));
    tweens().worldX(engine().scene().find("Victory"), 0.f, 0.5f);
    engine().setPicture(Opshi.child("Game/Victory"), "Sprites/mainfon");
    engine().setPicture(Opshi.child("Game/Victory/ChempionImage"), "Sprites/victory");
    PicsGameObj.hide();
    if (bannerV) bannerV->hide();
}

}  // namespace surati
