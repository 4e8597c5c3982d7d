#pragma once

// A whole game on an in-memory store, for tests that drive the real scene
// and components frame by frame, as the program does.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "answer/AllSymbolsScr.h"
#include "app/SceneBuilder.h"
#include "cover/Vandakner.h"
#include "game/GameController.h"
#include "platform/Engine.h"
#include "platform/Random.h"
#include "screens/AdviceAndOther.h"
#include "screens/MainMenu.h"

namespace surati::testing {

class GameFixture : public ::testing::Test {
  protected:
    static constexpr float kFrame = 1.f / 60.f;

    // Builds the scene and runs the first frame (the start-up). Call again to
    // restart on the same store, as a player restarting the app.
    void startGame(std::uint64_t seed = 1) {
        platform::seedRandom(seed);
        engine.reset();
        engine = std::make_unique<platform::Engine>(
            platform::Services{prefs, audio, device, pictures, firstAds, secondAds});
        if (onEngine) onEngine(*engine);
        buildScene(*engine);
        frame();
    }

    void frame() { engine->frame(kFrame); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void seconds(double s) { frames(static_cast<int>(s / kFrame + 0.5)); }

    // Press and release at a point in one frame, as the runner's `tap`.
    void tapAt(platform::Vec2 p) {
        engine->input().press(p);
        engine->input().release(p);
        frame();
    }
    void tap(const std::string& name) {
        platform::Node n = find(name);
        ASSERT_TRUE(n) << "no object named " << name;
        tapAt(n.worldRect().center());
    }
    // The shown button bound to an operation, tapped at its centre.
    void click(const std::string& operation) {
        for (const platform::Node& n : engine->scene().drawOrder()) {
            if (n.button() && n.button()->operation == operation && n.visible()) {
                tapAt(n.worldRect().center());
                return;
            }
        }
        FAIL() << "no shown button bound to " << operation;
    }

    platform::Node find(const std::string& name) { return engine->scene().find(name); }
    GameController& gc() { return *engine->scene().findComponent<GameController>(); }
    AdviceAndOther& aao() { return *engine->scene().findComponent<AdviceAndOther>(); }
    AllSymbolsScr& letters() { return *engine->scene().findComponent<AllSymbolsScr>(); }
    MainMenu& menu() { return *engine->scene().findComponent<MainMenu>(); }
    Vandakner& cover() { return *engine->scene().findComponent<Vandakner>(); }

    // The letter on tile i and the word the tiles named by `tar` spell.
    std::string tileLetter(int i) { return gc().Klavyaturan[i].child("Text").getText(); }
    std::string spelledByTar() {
        std::string w;
        for (int t : GameController::tar) w += tileLetter(t);
        return w;
    }

    void TearDown() override { engine.reset(); }

    platform::MemoryPrefs prefs;
    platform::RecordingAudio audio;
    platform::HeadlessDevice device;
    platform::Pictures pictures;
    platform::FirstAdService* firstAds = nullptr;
    platform::SecondAdService* secondAds = nullptr;
    // Runs on each new engine before the scene is built (e.g. to attach ad services).
    std::function<void(platform::Engine&)> onEngine;
    std::unique_ptr<platform::Engine> engine;
};

}  // namespace surati::testing
