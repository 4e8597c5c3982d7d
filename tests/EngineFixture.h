#pragma once

// A bare engine with in-memory services, for the engine layer's own tests.
#include <gtest/gtest.h>

#include "platform/Engine.h"

namespace platform::testing {

struct EngineFixture : ::testing::Test {
    static constexpr float kFrame = 1.f / 60;

    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) engine.frame(kFrame);
    }

    MemoryPrefs prefs;
    RecordingAudio audio;
    HeadlessDevice device;
    Pictures pictures;
    Engine engine{Services{prefs, audio, device, pictures}};
    Scene& scene = engine.scene();
    Tweens& tweens = engine.tweens();
};

}  // namespace platform::testing
