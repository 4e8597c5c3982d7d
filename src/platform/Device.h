#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// What the game asks of the device it runs on.
class Device {
  public:
    virtual ~Device() = default;
    virtual bool hasNetwork() const = 0;
    virtual void openLink(const std::string& url) = 0;
    virtual void quit() = 0;
    virtual bool quitRequested() const = 0;
    // The player asked the system for less motion: what moves, fades instead.
    virtual bool reducedMotion() const { return false; }
};

// Opens nothing: records links. The network is the state it is given, or,
// after followNetwork, what the function says each time it is asked.
class HeadlessDevice : public Device {
  public:
    explicit HeadlessDevice(bool network = true) : network_(network) {}
    bool hasNetwork() const override { return follow_ ? follow_() : network_; }
    // A fixed state from now on.
    void setNetwork(bool on) {
        network_ = on;
        follow_ = nullptr;
    }
    void followNetwork(std::function<bool()> connected) { follow_ = std::move(connected); }
    void openLink(const std::string& url) override { links_.push_back(url); }
    void quit() override { quit_ = true; }
    bool quitRequested() const override { return quit_; }
    std::vector<std::string> takeLinks() { return std::exchange(links_, {}); }
    bool reducedMotion() const override { return reducedMotion_; }
    void setReducedMotion(bool on) { reducedMotion_ = on; }

  private:
    bool network_;
    std::function<bool()> follow_;
    bool quit_ = false;
    bool reducedMotion_ = false;
    std::vector<std::string> links_;
};

}  // namespace platform
