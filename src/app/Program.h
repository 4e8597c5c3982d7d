#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "answer/Typing.h"
#include "app/Options.h"
#include "platform/Audio.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Pictures.h"
#include "platform/Prefs.h"
#include "platform/SimulatedAds.h"
#if !SURATI_BROWSER
#include "platform/SystemNetwork.h"
#endif

namespace surati {

class GameController;

// The game with its services, as the program runs it: the store in the data
// folder, the pictures, the sound and the device. The front end (the window,
// the page or the script runner) drives its frames.
class Program {
  public:
    // Returns null after saying on `err` why the program cannot start.
    // The desktop's: progress in the SQLite store of the data folder.
    static std::unique_ptr<Program> create(const Options& options, std::ostream& err);
    // With the store, network state and pictures a front end provides (the browser's).
    static std::unique_ptr<Program> create(const Options& options,
                                           std::unique_ptr<platform::Prefs> prefs, bool network,
                                           platform::Pictures pictures);
    ~Program();

    platform::Engine& engine() { return *engine_; }
    platform::Prefs& prefs() { return *prefs_; }
    platform::HeadlessDevice& device() { return device_; }
    platform::RecordingAudio& recorded() { return recorded_; }
    platform::SimulatedAdNetwork& ads() { return *ads_; }
    const Options& options() const { return options_; }
    // The keyboard focus every front end and the runner share.
    KeyFocus& keyFocus() { return keyFocus_; }
    // False once progress is kept in memory only: the store could not be
    // opened for writing, or a save failed and has not yet gone through.
    bool progressKept() const { return !kept_ || kept_(); }

    // Null until the game has started (the first frame).
    GameController* game();

    // One frame, by default of the fixed headless step, as one store step:
    // what it changed lands in the store, all or none, with one commit,
    // before it returns. The engine draws inside the step, so a front end
    // puts that picture on screen only after it (front::Session holds it),
    // and a change that can be seen or acknowledged is stored first.
    void frame(float dt = kFrameSeconds);
    // One frame of game time: a script's every frame, and a front end's
    // first after the game rested.
    static constexpr float kFrameSeconds = 1.f / 60.f;

  private:
    Program() = default;

    Options options_;
    std::function<bool()> kept_;
    KeyFocus keyFocus_;
    std::unique_ptr<platform::Prefs> prefs_;
    platform::RecordingAudio recorded_;
#if !SURATI_BROWSER
    platform::SystemNetwork network_;
#endif
    platform::HeadlessDevice device_;
    platform::Pictures pictures_;
    std::unique_ptr<platform::SimulatedAdNetwork> ads_;
    std::unique_ptr<platform::Engine> engine_;
};

// The assets folder, found from the binary: assets/ beside it (a build
// folder), else where the install put them. Empty when neither holds them.
std::filesystem::path findAssets();

}  // namespace surati
