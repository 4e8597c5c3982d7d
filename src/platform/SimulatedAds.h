#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Ads.h"
#include "platform/Scene.h"

namespace platform {

class Engine;

// Which advert covers the screen.
enum class AdShowing { None, Interstitial, First, Second };
const char* adShowingName(AdShowing showing);  // "interstitial", "first", "second"; null for None

enum class AdService { First, Second };

struct SimulatedAdSettings {
    double latency = 1.0;  // game seconds from a load request to its result
    bool firstFill = true;
    bool secondFill = true;
    std::string placement = "rewardedVideo";  // the second service's one placement
    // Dresses the banner's object (its place at the bottom, over everything,
    // and its hit box are the network's): the front end's look. None: unseen.
    std::function<void(Node banner)> bannerLook = {};
};

// What the network has done so far, for snapshots and tests.
struct AdStats {
    bool bannerCreated = false;
    bool bannerLoaded = false;
    bool bannerShown = false;  // the game wants it shown; it appears once loaded too
    int interstitialRequests = 0;
    bool interstitialLoaded = false;  // the newest interstitial
    int interstitialShows = 0;
    int firstLoads = 0;
    bool firstLoaded = false;
    int firstShows = 0;
    bool secondReady = false;
    int secondShows = 0;
};

// Both ad services played by a local network that has adverts or not as its
// fill settings say. Its server answers on a worker thread, as a real one
// would; the answers are handed to the game in `engine.onServices`, on the
// first frame that starts at or after their due game time (the request's
// time plus the latency). The frame loop waits for the worker's answer to
// anything due, so a script and seed replay exactly. Requests made while the
// device reports no network fail.
//
// An advert on screen pauses the engine until it ends. Headless, the script
// runner ends it; a window shows a full-screen card and calls finish(),
// close() or fail().
//
// Sound: an advert must never play sound while the game's sound setting
// (the stored string "Music") is "No"; see soundAllowed(). The simulated
// adverts themselves are silent.
class SimulatedAdNetwork {
  public:
    explicit SimulatedAdNetwork(SimulatedAdSettings settings = {});
    ~SimulatedAdNetwork();
    SimulatedAdNetwork(const SimulatedAdNetwork&) = delete;
    SimulatedAdNetwork& operator=(const SimulatedAdNetwork&) = delete;

    // Hooks the frame loop. Attaching to another engine starts afresh, as a
    // restarted app would.
    void attach(Engine& engine);

    FirstAdService& first();
    SecondAdService& second();

    // For requests made from now on.
    void setLatency(double seconds);
    double latency() const;
    void setFill(AdService service, bool fill);

    AdShowing showing() const;
    // End the advert on screen: watched to the end, closed early, or failed.
    // The result reaches the game on the next frame. False when no advert is
    // on screen or its end is already on its way.
    bool finish();
    bool close();
    bool fail();

    // Whether an advert may make a sound now.
    bool soundAllowed() const;
    // Anything still to be delivered: a front end that sleeps when idle
    // should keep running frames while this is true.
    bool waiting() const;

    AdStats stats() const;

    struct Core;  // the network's inner working, in the source file

  private:
    class First;
    class Second;
    std::shared_ptr<Core> core_;
    std::unique_ptr<First> first_;
    std::unique_ptr<Second> second_;
};

}  // namespace platform
