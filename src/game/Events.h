#pragma once

#include <vector>

namespace surati {

// What the game's components say happened, for what is laid over the game:
// motion learns of a level passed, a prize paid or a cell opened here, as it happens,
// rather than guessing it from the store.
struct GameEvent {
    enum class Kind {
        LevelStored,    // the level in play was stored: `value` is its index
        CellOpened,     // a cover cell was opened: `value` is its index
        PrizePaid,      // the level's prize was stored: `value` is the new balance
        AnswerWrong,    // the slots were filled with a wrong answer
        AnswerRight,    // the answer was right
        PrizeRaised,    // an advert raised this level's prize
        OpeningBought,  // an opening was bought: `value` is the openings now
    };
    Kind kind;
    int value = 0;
};

class GameEvents {
  public:
    void add(GameEvent::Kind kind, int value) { pending_.push_back({kind, value}); }
    // The frame's looks begin: what happened since the last look is what
    // they see, and nothing piles up when no look reads it.
    void look() {
        seen_.swap(pending_);
        pending_.clear();
    }
    const std::vector<GameEvent>& seen() const { return seen_; }

  private:
    std::vector<GameEvent> pending_;
    std::vector<GameEvent> seen_;
};

}  // namespace surati
