#pragma once

#include <string>
#include <vector>

#include "platform/Scene.h"

namespace surati {

class GameController;
class AllSymbolsScr;

// The feel of the game, laid over what it does: the balance counts to its new
// value, a letter flies from its tile to its slot and back, a wrong answer
// shakes the row, and the advance carries the solved board out and the next
// one in behind a card with the new level's number. It watches the scene and
// writes only what is drawn (draw offsets, drawn texts, its own card), never
// the game's state, so the game keeps its timings and the order of its events.
class Motion : public platform::Component {
  public:
    void start() override;
    void update() override;

    // Something is still on its way: the window keeps drawing frames.
    bool animating() const;

    static constexpr double kFlight = 0.18;  // a letter from tile to slot
    static constexpr double kShake = 0.45;
    static constexpr double kCount = 0.6;  // the balance to its new value
    static constexpr double kBoardOut = 0.5;
    static constexpr double kBoardIn = 0.35;
    static constexpr float kBoardTravel = 280.f;
    static constexpr double kShakeSwings = 5;  // side to side, over the whole shake
    static constexpr double kShakeWidth = 26;  // the first swing, in canvas units
    static constexpr double kCardDelay = 0.3;  // the card waits for the board to go
    static constexpr double kCardIn = 0.25;
    static constexpr double kCardOut = 0.3;
    static constexpr double kCardTravel = 120;  // the card slides this far in and out

  private:
    // A draw offset easing from `from` to nothing.
    struct Glide {
        platform::Node node;
        platform::Vec2 from;
        double start = 0;
        double length = 0;
    };
    void watchLetters(double now);
    void watchVerdict(double now);
    void watchBalance(double now);
    void watchAdvance(double now);
    void glide(platform::Node node, platform::Vec2 from, double now, double length);
    void play(double now);
    void playGlides(double now);
    void playShake(double now);
    void playCount(double now);
    void playAdvance(double now);

    platform::Ref<GameController> gc;
    platform::Ref<AllSymbolsScr> letters;
    platform::Node card_;  // the next level's number, shown through the advance

    std::vector<Glide> glides_;
    std::vector<platform::ObjectId> slots_;  // the slots the letters below belong to
    std::vector<std::string> slotLetters_;
    std::vector<bool> tileShown_;
    bool lose_ = false;
    double shakeStart_ = -1;
    int shownScore_ = 0;
    int targetScore_ = 0;
    int countFrom_ = 0;
    double countStart_ = -1;
    int storedLevel_ = -1;
    double advanceStart_ = -1;  // the advance press
    double arriveStart_ = -1;   // the next level's set-up
    std::string nextLabel_;
};

}  // namespace surati
