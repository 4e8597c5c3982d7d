#pragma once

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
};

// Opens nothing: records links, and keeps the network state it is given.
class HeadlessDevice : public Device {
  public:
    explicit HeadlessDevice(bool network = true) : network_(network) {}
    bool hasNetwork() const override { return network_; }
    void setNetwork(bool on) { network_ = on; }
    void openLink(const std::string& url) override { links_.push_back(url); }
    void quit() override { quit_ = true; }
    bool quitRequested() const override { return quit_; }
    std::vector<std::string> takeLinks() { return std::exchange(links_, {}); }

  private:
    bool network_;
    bool quit_ = false;
    std::vector<std::string> links_;
};

}  // namespace platform
