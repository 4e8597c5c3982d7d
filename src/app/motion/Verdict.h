#pragma once

#include <string_view>
#include <vector>

#include "app/motion/Pieces.h"
#include "app/motion/Pops.h"
#include "app/motion/Stage.h"
#include "game/Events.h"

namespace surati::motion {

// The verdict's look waits for the last letter to land: a wrong answer
// shakes the row, a solve bursts from the picture and turns the word gold
// letter by letter. The ten-fold prize bursts from its banner with a fanfare.
class Verdict {
  public:
    static constexpr double kShake = 0.45;
    static constexpr double kShakeSwings = 5;     // side to side, over the whole shake
    static constexpr double kShakeWidth = 26;     // the first swing, in canvas units
    static constexpr double kGoldStagger = 0.07;  // the solved word's letters turn gold in turn
    static constexpr float kGoldSwell = 0.4f;     // each letter swells this much as it turns
    static constexpr double kPrizePulse = 0.6;
    static constexpr int kUnderTheSheetsWords = -1;  // draw order among the sheet's children
    static constexpr std::string_view kTenfold = "Tenfold";  // the ten-fold prize's fanfare

    void watch(Stage& stage, const std::vector<GameEvent>& events, Pops& pops, Pieces& pieces,
               bool landing);
    void play(Stage& stage);
    // A right answer the player has not yet seen whole: its last letter is
    // still on its way.
    bool solvedUnseen() const { return goldPending_; }
    // The advance takes the solved word away.
    void stopGold() { goldStart_ = -1; }
    bool moving() const { return shakeStart_ >= 0 || goldStart_ >= 0; }

  private:
    void playShake(Stage& stage);
    void playGold(Stage& stage);

    bool shakePending_ = false;
    bool goldPending_ = false;
    double shakeStart_ = -1;
    double goldStart_ = -1;
};

}  // namespace surati::motion
