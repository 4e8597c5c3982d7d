#pragma once

#include "app/motion/Advance.h"
#include "app/motion/Board.h"
#include "app/motion/Count.h"
#include "app/motion/Letters.h"
#include "app/motion/Pieces.h"
#include "app/motion/Pops.h"
#include "app/motion/Sheet.h"
#include "app/motion/Stage.h"
#include "app/motion/Touch.h"
#include "app/motion/Verdict.h"
#include "platform/Scene.h"

namespace surati {

class GameController;
class AllSymbolsScr;

// The feel of the game, laid over what it does: one effect for each thing the
// player sees move (motion/*.h), on one clock. The effects learn what the
// game did from the scene once the frame's state is final and from the
// events its components report (a level passed, a cell opened), and write
// only what is drawn (draw offsets, scales, alphas and shades, drawn texts
// and colours, their own objects), never the game's state, so the game keeps
// its timings and the order of its events.
class Motion : public platform::Component {
  public:
    void start() override;
    void lookUpdate() override;
    bool moving() const override;

  private:
    platform::Ref<GameController> gc;
    platform::Ref<AllSymbolsScr> letters;
    motion::Stage stage_;
    motion::Pops pops_;
    motion::Pieces pieces_;
    motion::Letters letters_;
    motion::Verdict verdict_;
    motion::Count count_;
    motion::Advance advance_;
    motion::Openings openings_;
    motion::Panels panels_;
    motion::Press press_;
    motion::Pointer pointer_;
    motion::VictoryBridge bridge_;
    motion::Sheet sheet_;
};

}  // namespace surati
