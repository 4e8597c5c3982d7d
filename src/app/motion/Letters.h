#pragma once

#include <string>
#include <vector>

#include "app/motion/Pops.h"
#include "app/motion/Stage.h"

namespace surati::motion {

// A letter placed flies on its tile from the tile that just left the
// keyboard; a letter given back flies from its slot into the tile that just
// came back, which stands whole at once; a tile the hint takes away goes in
// a puff; a tile whose letter is placed is drawn as used. The whole-word
// hint's letters pop into their slots one after another, quickly enough that
// the word is whole before the success sheet comes to rest over the keyboard
// they would fly from. Each letter that lands is heard a step higher than the
// one before it.
class Letters {
  public:
    static constexpr double kFlight = 0.18;         // a letter from tile to slot
    static constexpr double kFlightStagger = 0.07;  // letters placed together leave one by one
    static constexpr double kPuff = 0.35;           // a tile taken away by the hint
    static constexpr double kDrop = 0.1;            // a whole-word letter pops into its slot
    static constexpr double kDropStagger = 0.012;   // eleven letters whole in 0.22 s

    void watch(Stage& stage, Pops& pops, bool advancing);
    void play(Stage& stage, bool advancing);
    // A letter is on its way to a slot: the verdict waits for it.
    bool landing() const;
    // The advance takes the board away: nothing flies over it.
    void stop();
    bool moving() const { return !flights_.empty(); }

  private:
    // A letter on its tile between a tile and a slot; `hidden` is the real
    // letter (or tile) drawn only once it lands. A drop has no flyer: the
    // slot's own letter pops in.
    struct Flight {
        platform::Node flyer;
        platform::Node tile;
        platform::Node hidden;
        platform::Vec2 from, to;
        float fromScale = 1.f, toScale = 1.f;
        bool in = true;  // to a slot
        bool drop = false;
        bool heard = false;  // its landing sound has played
        std::size_t slot = 0;
        double start = 0;
    };
    void fly(Stage& stage, platform::Node tile, platform::Node slot, bool in, double start,
             std::size_t index);
    void drop(Stage& stage, platform::Node slot, double start, std::size_t index);
    void landed(Stage& stage, const Flight& f);
    void playDrop(Stage& stage, Flight& f, double k);
    void puff(Stage& stage, Pops& pops, const platform::Node& tile);
    void playUsedTiles(Stage& stage, bool advancing);

    std::vector<Flight> flights_;
    std::vector<platform::ObjectId> slots_;  // the slots the letters below belong to
    std::vector<std::string> slotLetters_;
    std::vector<bool> tileShown_;
    std::vector<platform::ObjectId> slotsNow_;  // buffers for the frame's look at them
    std::vector<std::string> slotLettersNow_;
    std::vector<bool> tileShownNow_;
};

}  // namespace surati::motion
