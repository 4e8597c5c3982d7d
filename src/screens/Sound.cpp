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
    // Anything but "No" (also nothing stored yet) means sound on.
    setSound(*this, prefs().getString(keys::Music) != "No");
}

void GameController::Mute() {
    bool on = prefs().getString(keys::Music) == "No";
    setSound(*this, on);
    // Straight to the source: the setting has just been turned on.
    if (on && soundSource && Click) engine().audio().play(Click);
}

}  // namespace surati
