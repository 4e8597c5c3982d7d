/*
 * Turns a clip into 16-bit stereo samples on its first play and keeps them by name for later
 * plays. If the constructor could not open the device, play returns before making samples. The
 * destructor halts playback, then frees chunks, then closes the mixer.
 */
#include "app/sound/MixerAudio.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "app/QuietStderr.h"
#include "app/SoundBank.h"
#include "app/Synth.h"

namespace surati::sound {

namespace {

constexpr int kChannels = 8;

// Mono samples in [-1, 1] for a clip: synthesised, or silence of the clip's
// length for a name the synthesiser does not know.
std::vector<float> samplesOf(const platform::Clip& clip, int rate) {
    std::vector<float> s = synthesize(clip.name, rate);
    if (!s.empty()) return s;
    float length = clip.length > 0.f ? clip.length : clipNamed(clip.name).length;
    return std::vector<float>(static_cast<std::size_t>(std::lround(length * rate)), 0.f);
}

// Allowing no format changes keeps the mixer in the layout load() writes, since raw chunks are not
// converted.
bool openDevice(int rate) {
    QuietStderr quiet;
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 &&
           Mix_OpenAudioDevice(rate, AUDIO_S16SYS, 2, 1024, nullptr, 0) == 0;
}

}  // namespace

MixerAudio::MixerAudio(std::ostream& err) {
    if (!openDevice(rate_)) {
        err << "surati: no sound device (" << Mix_GetError() << "); playing without sound\n";
        return;
    }
    Mix_AllocateChannels(kChannels);
    open_ = true;
}

MixerAudio::~MixerAudio() {
    if (open_) {
        Mix_HaltChannel(-1);
        for (auto& [name, sound] : sounds_)
            if (sound->chunk) Mix_FreeChunk(sound->chunk);
        Mix_CloseAudio();
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

MixerAudio::Sound* MixerAudio::load(const platform::Clip& clip) {
    if (auto it = sounds_.find(clip.name); it != sounds_.end()) return it->second.get();
    auto sound = std::make_unique<Sound>();
    for (float v : samplesOf(clip, rate_)) {
        // Clamping keeps the cast in range: 1.5 becomes 32767, and -1 becomes -32767.
        auto s = static_cast<Sint16>(std::lround(std::clamp(v, -1.f, 1.f) * 32767.f));
        sound->samples.push_back(s);
        sound->samples.push_back(s);
    }
    // The chunk borrows this buffer, so it is made only once the vector has stopped growing. Its
    // size is in bytes: 22050 mono samples give 44100 stereo values, 88200 bytes.
    if (!sound->samples.empty())
        sound->chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(sound->samples.data()),
                                         static_cast<Uint32>(sound->samples.size() * 2));
    return sounds_.emplace(clip.name, std::move(sound)).first->second.get();
}

void MixerAudio::play(const platform::Clip& clip) {
    if (!open_ || !clip) return;
    Sound* sound = load(clip);
    // Channel -1 picks a free one; with all eight busy the clip is dropped.
    if (sound->chunk) Mix_PlayChannel(-1, sound->chunk, 0);
}

}  // namespace surati::sound
