#pragma once

#include <SDL.h>
#include <SDL_mixer.h>

#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Audio.h"

namespace surati::sound {

// The window's sound source: plays each clip once, on a free mixer channel so
// clips started together overlap. Silent when there is no sound device.
class MixerAudio : public platform::Audio {
  public:
    // Opens the sound device; says so on `err` when there is none.
    explicit MixerAudio(std::ostream& err);
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    void play(const platform::Clip& clip) override;
    bool open() const { return open_; }

  private:
    struct Sound {
        std::vector<Sint16> samples;  // interleaved stereo; the chunk points into it
        Mix_Chunk* chunk = nullptr;
    };
    Sound* load(const platform::Clip& clip);

    bool open_ = false;
    int rate_ = 44100;
    std::map<std::string, std::unique_ptr<Sound>> sounds_;
};

}  // namespace surati::sound

// What the sound module exports: a new sound source, the caller's to delete.
extern "C" platform::Audio* surati_sound_open(std::ostream* err);
