/*
 * Keeps the drawn diamond balance apart from the game's own text so that it can run up or down to
 * a new value. A change is found in watch, from a prize event or from the text itself, and countTo
 * sets the ends and the start time. From these play works out the number to draw, and copies it to
 * the hint menu's balance. begin must come first, as it finds the nodes and the starting balance.
 */
#include "app/motion/Count.h"

#include <charconv>
#include <string>

#include "app/motion/Ease.h"
#include "game/GameController.h"

namespace surati::motion {

using platform::Node;
using platform::Vec2;

namespace {

// True only if the whole string is a number that fits an int. Empty text leaves out as it was, but
// "12a" fails with 12 already written.
bool parseInt(const std::string& s, int& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc{} && p == end && !s.empty();
}

}  // namespace

void Count::begin(Stage& stage) {
    GameController& gc = stage.gc();
    counterIcon_ = gc.ScoreText.parent().child("Diamond");
    balance_ = gc.Opshi.child("Panels/HushumMenu/Balance");
    parseInt(gc.ScoreText.getText(), shownScore_);
    targetScore_ = gameScore_ = shownScore_;
}

void Count::watch(Stage& stage, const std::vector<GameEvent>& events, Pieces& pieces, Node board) {
    GameController& gc = stage.gc();
    // Settled over all the events first, so a prize listed before its stored level is still
    // counted.
    bool victory = false;
    for (const GameEvent& e : events)
        victory = victory || (e.kind == GameEvent::Kind::LevelStored &&
                              e.value >= static_cast<int>(gc.questions.size()));
    for (const GameEvent& e : events)
        if (victory && e.kind == GameEvent::Kind::PrizePaid && e.value != targetScore_)
            countTo(stage, pieces, board, e.value);
    // The game's text changed: counted, unless counted already.
    int value = 0;
    // After a prize took the target from 100 to 120, gameScore_ is still 100; when the text turns
    // to 120 it is noted here, and the matching target prevents a second count.
    if (!parseInt(gc.ScoreText.getText(), value) || value == gameScore_) return;
    gameScore_ = value;
    if (value != targetScore_) countTo(stage, pieces, board, value);
}

void Count::countTo(Stage& stage, Pieces& pieces, Node board, int value) {
    GameController& gc = stage.gc();
    // Starts from the number on screen, so a change in the middle of a count does not jump.
    countFrom_ = shownScore_;
    countStart_ = stage.now();
    // Compared with the old target, which is why targetScore_ is replaced last.
    if (value > targetScore_ && !stage.reduced()) {
        // Won: the diamonds fly in first, from the advert's reward where it
        // rises, else from the board.
        Vec2 from = centre(gc.PicsGameObj);
        if (const platform::ImageElement* i = gc.InCoinEffect.image(); i && i->alpha > 0.f)
            from = centre(gc.InCoinEffect);
        else if (board.visible())
            from = from + board.drawOffset();
        pieces.sendDiamonds(stage, from, centre(counterIcon_));
        countStart_ = stage.now() + Pieces::kDiamondFlight;
    }
    targetScore_ = value;
}

void Count::play(Stage& stage) {
    GameController& gc = stage.gc();
    platform::TextElement* score = gc.ScoreText.text();
    if (platform::TextElement* mirror = balance_.text(); mirror && score)
        mirror->drawnText = score->drawnText.empty() ? score->text : score->drawnText;
    if (!score || countStart_ < 0) return;
    // Negative while the diamonds fly; clamp01 then holds the old number.
    const double k = (stage.now() - countStart_) / kCount;
    // From 100 to 120 at half time, easeOut gives 0.875, so 117.5 is drawn as 118.
    shownScore_ = static_cast<int>(
        std::lround(countFrom_ + (targetScore_ - countFrom_) * easeOut(clamp01(k))));
    score->drawnText = std::to_string(shownScore_);
    if (k >= 1) {
        countStart_ = -1;
        score->drawnText.clear();
    }
    // Copied again because the drawn text has changed since the copy above.
    if (platform::TextElement* mirror = balance_.text())
        mirror->drawnText = score->drawnText.empty() ? score->text : score->drawnText;
    if (k >= 1) return;
    if (k > 0 && !stage.reduced()) {
        // Largest at half time, 1.18 times, and back to 1 at the end.
        const float swell = 1.f + kSwell * static_cast<float>(hump(k));
        for (Node n : {gc.ScoreText, counterIcon_}) {
            stage.touch(n);
            n.setDrawScale(n.drawScale() * swell);
        }
    }
}

}  // namespace surati::motion
