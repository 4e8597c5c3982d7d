#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Scene.h"

namespace surati {

class GameController;
class AllSymbolsScr;

// The feel of the game, laid over what it does: a letter flies on its tile to
// its slot and back, a wrong answer shakes the row, a solve bursts from the
// picture and pays its diamonds into the counter, the advance carries the
// solved board out as the next one comes in, and everything that takes a tap
// answers a touch. It watches the scene once the frame's state is final and
// writes only what is drawn (draw offsets, scales, alphas and shades, drawn
// texts and colours, its own objects), never the game's state, so the game
// keeps its timings and the order of its events.
class Motion : public platform::Component {
  public:
    void start() override;
    void lookUpdate() override;

    // Something is still on its way: the window keeps drawing frames.
    bool animating() const;
    // The clips motion asked for since the last call, heard beside the
    // game's own but never among them: the game's sounds stay as they are.
    std::vector<std::string> takeSounds() { return std::exchange(sounds_, {}); }

    static constexpr double kFlight = 0.18;         // a letter from tile to slot
    static constexpr double kFlightStagger = 0.07;  // letters placed together leave one by one
    static constexpr double kShake = 0.45;
    static constexpr double kShakeSwings = 5;       // side to side, over the whole shake
    static constexpr double kShakeWidth = 26;       // the first swing, in canvas units
    static constexpr double kCount = 0.6;           // the balance to its new value
    static constexpr double kDiamondFlight = 0.45;  // a won diamond to the counter
    static constexpr int kDiamonds = 6;
    static constexpr double kGoldStagger = 0.07;  // the solved word's letters turn gold in turn
    static constexpr double kPop = 0.25;
    static constexpr double kBurst = 1.0;
    static constexpr int kBurstPieces = 36;
    // The advance: the solved board waits, drifts, and leaves as the next
    // one comes in, cell by cell and tile by tile.
    static constexpr double kBoardHold = 0.2;
    static constexpr double kBoardDrift = 0.75;
    static constexpr float kDriftWidth = 60.f;
    static constexpr double kBoardIn = 0.35;
    static constexpr float kBoardTravel = 280.f;
    static constexpr double kDealStagger = 0.025;  // per column of the new board
    static constexpr double kCardDelay = 0.3;      // the card waits for the board to settle
    static constexpr double kCardIn = 0.25;
    static constexpr double kCardOut = 0.3;
    static constexpr double kCardTravel = 120;  // the card slides this far in and out
    static constexpr double kBackdropIn = 0.15;
    static constexpr double kSettle = 0.3;  // a panel's overshoot dies down
    static constexpr float kOvershoot = 28.f;
    static constexpr float kPressScale = 0.94f;
    static constexpr float kPressShade = 0.82f;
    static constexpr float kDeadAlpha = 0.45f;
    // The pointer's show: it waits on a cell, moves to the tile, back to the
    // cell and to the tile again, and rests there.
    static constexpr double kPointerStep = 1.2;  // from one move to the next
    static constexpr double kPointerMove = 0.4;  // from one place to the other
    static constexpr int kPointerMoves = 3;
    static constexpr double kPointerShow = kPointerMoves * kPointerStep + kPointerMove;
    static constexpr std::string_view kTenfold = "Tenfold";  // the ten-fold prize's fanfare

  private:
    // A draw offset easing from `from` to nothing.
    struct Glide {
        platform::Node node;
        platform::Vec2 from;
        double start = 0;
        double length = 0;
    };
    // A letter on its tile between a tile and a slot; `hidden` is the real
    // letter (or tile) drawn only once it lands.
    struct Flight {
        platform::Node flyer;
        platform::Node hidden;
        platform::Vec2 from, to;
        float fromScale = 1.f, toScale = 1.f;
        bool in = true;  // to a slot
        double start = 0;
    };
    enum class PopShape { Appear, Fade, Pulse, Grow, Puff, Settle };
    struct Pop {
        platform::Node node;
        PopShape shape;
        double start = 0;
        double length = 0;
        bool owned = false;     // one of our own objects, gone when done
        float direction = 0.f;  // Settle: the side it came in from, -1 or 1
    };
    struct Piece {
        platform::Node node;
        platform::Vec2 from, velocity;
        double start = 0;
        double length = 0;
        float gravity = 0.f;
        platform::Vec2 to;  // a diamond's counter; else unused
        bool homing = false;
    };

    // Each effect watches what it needs and draws its part; the looks of the
    // objects it shares with others are put back first every frame.
    void resetLooks();
    void touch(platform::Node n);
    void watchLetters(double now);
    void watchVerdict(double now);
    void watchBalance(double now);
    void watchAdvance(double now);
    void watchCells(double now);
    void watchPanels(double now);
    void watchPress();
    void play(double now);
    void playGlides(double now);
    void playFlights(double now);
    void playShake(double now);
    void playGold(double now);
    void playCount(double now);
    void playAdvance(double now);
    void playPops(double now);
    void playPieces(double now);
    void playVictoryBridge();
    void playUsedTiles();
    void playDeadControls();
    void playPress();
    void playPointer(double now);

    void glide(platform::Node node, platform::Vec2 from, double now, double length);
    void pop(platform::Node node, PopShape shape, double now, double length, bool owned = false,
             float direction = 0.f);
    void fly(platform::Node tile, platform::Node slot, bool in, double start);
    void burst(platform::Vec2 at, double now, bool gold);
    void sendDiamonds(platform::Vec2 from, double now);
    void buildGhost();
    platform::Node sprite(platform::Node parent, std::string_view name, std::string picture,
                          platform::Color color, platform::Vec2 size, int order = 0);
    float nextRandom();  // our own: the game's generator is the game's

    platform::Ref<GameController> gc;
    platform::Ref<AllSymbolsScr> letters;
    platform::Node bgGame_;
    platform::Node layer_;   // our own objects that fly above the board
    platform::Node ghost_;   // the solved board, carried out by the advance
    platform::Node card_;    // the next level's number, shown through the advance
    platform::Node bridge_;  // fills what two sliding screens leave open
    platform::Node pointer_;
    platform::Node adviceButton_;
    platform::Node addButton_;
    platform::Node counterIcon_;
    platform::Node balance_;

    std::vector<std::string> sounds_;
    std::vector<platform::Node> touched_;
    std::vector<Glide> glides_;
    std::vector<Flight> flights_;
    std::vector<Pop> pops_;
    std::vector<Piece> pieces_;
    std::vector<platform::ObjectId> slots_;  // the slots the letters below belong to
    std::vector<std::string> slotLetters_;
    std::vector<bool> tileShown_;
    std::vector<bool> cellOpen_;
    std::vector<float> panelX_;
    int openings_ = 0;
    bool lose_ = false;
    bool win_ = false;
    bool prizeBool_ = false;
    bool shakePending_ = false;
    bool goldPending_ = false;
    double shakeStart_ = -1;
    double goldStart_ = -1;
    int shownScore_ = 0;
    int targetScore_ = 0;
    int countFrom_ = 0;
    double countStart_ = -1;
    int storedLevel_ = -1;
    double advanceStart_ = -1;  // the advance press
    double arriveStart_ = -1;   // the next level's set-up
    float ghostX_ = 0.f;        // where the ghost had drifted when the next level came
    std::string nextLabel_;
    platform::Node pressed_;
    bool pointerDone_ = false;
    double pointerStart_ = -1;
    bool pointerMoving_ = false;  // its show is playing
    bool reduced_ = false;        // the device's reduced-motion setting, this frame
    std::uint32_t random_ = 0x9e3779b9u;
};

}  // namespace surati
