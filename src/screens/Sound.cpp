// The sound setting: the two operations of the hub that keep "Music" and the
// two images of the sound button in line.
#include "game/GameController.h"

namespace surati {

namespace {
void setSound(GameController& gc, bool on) {
    gc.prefs().setString(keys::Music, on ? "Yes" : "No");
    gc.SoundOn.setShown(on);
    gc.SoundOff.setShown(!on);
}
}  // namespace

void GameController::MuteStart() {
    setSound(*this, soundOn());
}

void GameController::Mute() {
    bool on = !soundOn();
    setSound(*this, on);
    // Straight to the source: the setting has just been turned on.
    if (on && soundSource && Click) engine().audio().play(Click);
}

}  // namespace surati
