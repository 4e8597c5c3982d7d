#include "app/motion/Motion.h"

#include "answer/AllSymbolsScr.h"
#include "game/GameController.h"
#include "game/Layers.h"

namespace surati {

void Motion::start() {
    platform::Scene& scene = engine().scene();
    gc = scene.findComponent<GameController>();
    letters = scene.findComponent<AllSymbolsScr>();
    if (!gc || !letters) return;
    platform::Node bgGame = gc->Opshi.child("Game/BgGame");
    // Motion's own objects fly above the board.
    platform::Node layer = scene.create("MotionLayer", bgGame);
    layer.setSize({platform::kCanvasWidth, platform::kCanvasHeight});
    layer.setOrder(layers::kMotion);
    stage_.begin(engine(), *gc, *letters, bgGame, layer);
    advance_.begin(stage_);
    bridge_.begin(stage_);
    press_.begin(stage_);
    count_.begin(stage_);
    sheet_.begin(stage_);
}

// Every effect watches first, in the order the game's events come (a press
// before the letters, the letters before the verdict, the verdict before the
// advance), then each draws its part; the later ones draw over the earlier.
void Motion::lookUpdate() {
    if (!gc || !letters) return;
    stage_.frame(engine().time(), engine().device().reducedMotion());
    const std::vector<GameEvent>& events = gc->events.seen();
    press_.watch(stage_);
    pointer_.watch(stage_);
    letters_.watch(stage_, pops_, advance_.advancing());
    verdict_.watch(stage_, events, pops_, pieces_, letters_.landing());
    count_.watch(stage_, events, pieces_, advance_.board());
    advance_.watch(stage_, events, letters_, verdict_, pops_);
    openings_.watch(stage_, events, pops_);
    panels_.watch(stage_, pops_);

    letters_.play(stage_, advance_.advancing());
    verdict_.play(stage_);
    count_.play(stage_);
    advance_.play(stage_);
    panels_.play(stage_);
    pops_.play(stage_);
    pieces_.play(stage_);
    bridge_.play(stage_, pieces_);
    sheet_.play(stage_);
    press_.play(stage_, verdict_.solvedUnseen());
    pointer_.play(stage_, advance_.level(), advance_.advancing());
}

bool Motion::moving() const {
    return letters_.moving() || pops_.moving() || pieces_.moving() || verdict_.moving() ||
           count_.moving() || advance_.moving() || bridge_.moving() || pointer_.moving() ||
           panels_.moving();
}

}  // namespace surati
