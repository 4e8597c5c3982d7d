#include "app/motion/Verdict.h"

#include <cmath>
#include <string>

#include "answer/AllSymbolsScr.h"
#include "app/Theme.h"
#include "app/motion/Ease.h"
#include "game/GameController.h"

namespace surati::motion {

using platform::Node;

void Verdict::watch(Stage& stage, const std::vector<GameEvent>& events, Pops& pops, Pieces& pieces,
                    bool landing) {
    GameController& gc = stage.gc();
    bool raised = false;
    for (const GameEvent& e : events) {
        shakePending_ = shakePending_ || e.kind == GameEvent::Kind::AnswerWrong;
        goldPending_ = goldPending_ || e.kind == GameEvent::Kind::AnswerRight;
        raised = raised || e.kind == GameEvent::Kind::PrizeRaised;
    }
    // A letter taken back, or the next level, ends what the verdict had left to show.
    if (!stage.letters().lose) shakePending_ = false;
    if (!gc.win) {
        goldPending_ = false;
        goldStart_ = -1;
    }
    if (raised) {
        // The video's ten-fold prize: its own fanfare over the banner, heard
        // under reduced motion too.
        if (gc.soundOn()) stage.engine().lookSound(std::string(kTenfold));
        if (!stage.reduced()) {
            // Out from around the prize, on the sheet under its texts and
            // buttons: "+20" reads whole as it swells, and the advance
            // stays clear while the pieces fly.
            Node prize = gc.PrizeN;
            const platform::Vec2 half = prize.worldRect().size() * 0.5f;
            pieces.burst(stage, {.at = centre(prize),
                                 .gold = true,
                                 .on = prize.parent(),
                                 .order = kUnderTheSheetsWords,
                                 .around = std::hypot(half.x, half.y) * (1.f + Pops::kPulse) +
                                           Pieces::kLargestPiece});
            pops.pop(stage, prize, Pops::Shape::Pulse, kPrizePulse);
        }
    }
    if (landing) return;
    if (shakePending_) {
        shakePending_ = false;
        if (!stage.reduced()) shakeStart_ = stage.now();
    }
    if (goldPending_) {
        goldPending_ = false;
        goldStart_ = stage.now();
        if (!stage.reduced()) pieces.burst(stage, {.at = centre(gc.PicsGameObj)});
    }
}

void Verdict::play(Stage& stage) {
    playShake(stage);
    playGold(stage);
}

// The row shakes sideways, dying down.
void Verdict::playShake(Stage& stage) {
    if (shakeStart_ < 0) return;
    Node row = stage.gc().AddPustVandak;
    const double k = (stage.now() - shakeStart_) / kShake;
    if (k >= 1) {
        shakeStart_ = -1;
        row.setDrawOffset({});
        return;
    }
    const double dx = std::sin(k * kShakeSwings * kTurn) * kShakeWidth * (1 - k);
    row.setDrawOffset({static_cast<float>(dx), row.drawOffset().y});
}

// The solved word turns gold letter by letter, each with a pop.
void Verdict::playGold(Stage& stage) {
    const GameController& gc = stage.gc();
    const std::size_t n = gc.CurrSymbols.size();
    // The game turns the whole word gold at once; until the last letter has
    // landed and the first turns, the word keeps its colour.
    if (goldPending_) {
        for (std::size_t j = 0; j < n; ++j) {
            Node text = gc.CurrSymbols[j].child("Text");
            stage.touch(text);
            if (platform::TextElement* t = text.text()) t->drawnColor = theme::kSlotText;
        }
        // Nor does the ribbon say it is right before the word is seen whole.
        Node ribbon = stage.engine().scene().find("RightImage");
        stage.touch(ribbon);
        ribbon.setDrawAlpha(0.f);
    }
    if (goldStart_ < 0) return;
    if (stage.now() - goldStart_ >= static_cast<double>(n) * kGoldStagger + Pops::kPop) {
        goldStart_ = -1;
        return;
    }
    for (std::size_t j = 0; j < n; ++j) {
        Node text = gc.CurrSymbols[j].child("Text");
        stage.touch(text);
        const double k =
            (stage.now() - goldStart_ - static_cast<double>(j) * kGoldStagger) / Pops::kPop;
        if (k < 0) {
            if (platform::TextElement* t = text.text()) t->drawnColor = theme::kSlotText;
        } else if (k < 1 && !stage.reduced()) {
            text.setDrawScale(1.f + kGoldSwell * static_cast<float>(hump(k)));
        }
    }
}

}  // namespace surati::motion
