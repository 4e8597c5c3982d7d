#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Engine.h"

namespace surati {
class GameController;
class AllSymbolsScr;
}  // namespace surati

namespace surati::motion {

// What every effect shares: the game it plays over, the frame's clock and
// reduced-motion setting, the layer its own objects fly on, and the looks
// it has touched. Scales, alphas, shades and held colours are worked out
// afresh every frame, each effect multiplying in its share, so two effects on
// one object meet and an effect that ends leaves nothing behind.
class Stage {
  public:
    void begin(platform::Engine& engine, GameController& gc, AllSymbolsScr& letters,
               platform::Node bgGame, platform::Node layer);
    // The frame's look begins: every look touched is put back.
    void frame(double now, bool reduced);

    platform::Engine& engine() const { return *engine_; }
    GameController& gc() const { return *gc_; }
    AllSymbolsScr& letters() const { return *letters_; }
    platform::Node bgGame() const { return bgGame_; }
    platform::Node layer() const { return layer_; }
    double now() const { return now_; }
    // The game time the frame began at: what a tap starts is drawn a frame
    // along in the tap's own frame, so that frame already shows the change.
    double began() const { return began_; }
    bool reduced() const { return reduced_; }

    // The look of `n` is this frame's: it is put back at the next.
    void touch(platform::Node n);
    platform::Node sprite(platform::Node parent, std::string_view name, std::string picture,
                          platform::Color color, platform::Vec2 size, int order = 0);
    float random();  // our own: the game's generator is the game's

  private:
    platform::Engine* engine_ = nullptr;
    GameController* gc_ = nullptr;
    AllSymbolsScr* letters_ = nullptr;
    platform::Node bgGame_;
    platform::Node layer_;
    double now_ = 0;
    double began_ = 0;
    bool reduced_ = false;
    std::vector<platform::Node> touched_;
    std::uint32_t random_ = 0x9e3779b9u;
};

}  // namespace surati::motion
