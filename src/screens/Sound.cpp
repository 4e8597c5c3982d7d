// The sound setting: the two operations of the hub that keep "Music" and the
// two images of the sound button in line.
#include "game/GameController.h"

namespace surati {

void GameController::MuteStart() {
    if (prefs().getString(keys::Music) != "No") {
        prefs().setString(keys::Music, "Yes");
        SoundOn.show();
        SoundOff.hide();
    } else {
        prefs().setString(keys::Music, "No");
        SoundOn.hide();
        SoundOff.show();
    }
}

void GameController::Mute() {
    if (prefs().getString(keys::Music) != "No") {
        prefs().setString(keys::Music, "No");
        SoundOn.hide();
        SoundOff.show();
    } else {
        prefs().setString(keys::Music, "Yes");
        SoundOn.show();
        SoundOff.hide();
        // Straight to the source: the setting has just been turned on.
        if (soundSource && Click) engine().audio().play(Click);
    }
}

}  // namespace surati
