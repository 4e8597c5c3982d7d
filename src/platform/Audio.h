#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform {

struct Clip {
    std::string name;
    float length = 0.f;  // seconds
    explicit operator bool() const { return !name.empty(); }
};

// One sound source that plays a clip once.
class Audio {
  public:
    virtual ~Audio() = default;
    virtual void play(const Clip& clip) = 0;
};

// Remembers what was played; the headless program and tests use it.
class RecordingAudio : public Audio {
  public:
    void play(const Clip& clip) override { played_.push_back(clip.name); }
    const std::vector<std::string>& played() const { return played_; }
    std::vector<std::string> take() { return std::exchange(played_, {}); }

  private:
    std::vector<std::string> played_;
};

}  // namespace platform
