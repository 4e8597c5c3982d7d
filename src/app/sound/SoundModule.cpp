// The entry point of the sound module, which the window loads once its first
// frame is on screen: the sound libraries are many and slow to load.
#include <ostream>

#include "app/sound/MixerAudio.h"

extern "C" __attribute__((visibility("default"))) platform::Audio* surati_sound_open(
    std::ostream* err) {
    return new surati::sound::MixerAudio(*err);
}
