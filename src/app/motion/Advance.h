#pragma once

#include <string>
#include <vector>

#include "app/motion/Pops.h"
#include "app/motion/Stage.h"
#include "game/Events.h"

namespace surati::motion {

class Letters;
class Verdict;

// The advance: the press stores the next level at once and the game sets it
// up 0.95 s later (longer with an advert between). Meanwhile the solved
// board, in motion's own copy, waits a moment with its gold word and leaves
// to the left as a whole, while an empty closed board comes in from the
// right with the card of the next level's number on it; at the set-up the
// game's new board stands there whole, its cover closed and its tiles
// lettered, and only its slots and the card still move. No two boards are
// ever drawn over each other.
class Advance {
  public:
    static constexpr double kBoardHold = 0.2;  // the solved board rests first
    static constexpr double kBoardOut = 0.65;  // then leaves as the next comes in
    static constexpr float kBoardTravel = platform::kCanvasWidth;  // off the canvas
    static constexpr double kDealStagger = 0.025;                  // per column of the new board
    static constexpr float kColumn = 100.f;     // canvas units to a column of the deal
    static constexpr double kDealSlots = 0.05;  // after the picture and its frame
    static constexpr double kCardDelay = 0.3;   // the card waits for the board to settle
    static constexpr double kCardIn = 0.25;
    static constexpr double kCardOut = 0.3;
    static constexpr double kCardTravel = 120;  // the card slides this far in and out
    static constexpr platform::Vec2 kCardSize{560.f, 220.f};

    void begin(Stage& stage);
    void watch(Stage& stage, const std::vector<GameEvent>& events, Letters& letters,
               Verdict& verdict, Pops& pops);
    void play(Stage& stage);
    // Between the press and the next level's set-up.
    bool advancing() const { return advanceStart_ >= 0; }
    // The solved board as it is drawn while it leaves; empty otherwise.
    platform::Node board() const { return ghost_; }
    int level() const { return level_; }  // the level stored, as the game last said
    bool moving() const { return advanceStart_ >= 0 || arriveStart_ >= 0; }

  private:
    void deal(Stage& stage, Pops& pops);
    void buildGhost(Stage& stage, bool next);
    void letterKeys(Stage& stage);
    bool keysWhole(const Stage& stage) const;

    platform::Node ghost_;   // the solved board, carried out by the advance
    platform::Node coming_;  // the next board, empty and closed, until the game's is set up
    // Its tiles, under the board: blank as they come, then with the letters
    // dealt, whole under the game's tiles while the game's reveal fades them in.
    platform::Node comingKeys_;
    platform::Node card_;  // the next level's number, shown through the advance
    int level_ = -1;
    double advanceStart_ = -1;  // the advance press
    double arriveStart_ = -1;   // the next level's set-up
    std::string nextLabel_;
};

}  // namespace surati::motion
