#pragma once

#include <functional>
#include <optional>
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

    // The progress code to the system's clipboard, and, where the system can
    // share, as a link to the game (the page's).
    virtual void copyText(const std::string&) {}
    virtual bool canShare() const { return false; }
    virtual void share(const std::string&) {}
    // Where the system offers to install the game (a browser's prompt).
    virtual bool canInstall() const { return false; }
    virtual void install() {}
    // Whether the system keeps the game's data for good; unknown where it
    // has no say (a desktop's own folder).
    virtual std::optional<bool> storageKept() const { return std::nullopt; }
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

    void copyText(const std::string& text) override {
        clipboard_ = text;
        copies_.push_back(text);
    }
    bool canShare() const override { return shareable_; }
    void share(const std::string& code) override { shares_.push_back(code); }
    bool canInstall() const override { return installable_; }
    void install() override { installs_ = true; }
    std::optional<bool> storageKept() const override { return storageKept_; }
    // What the front end offers; the page tells them as the browser does.
    void setShareable(bool on) { shareable_ = on; }
    void setInstallable(bool on) { installable_ = on; }
    void setStorageKept(std::optional<bool> kept) { storageKept_ = kept; }
    // The last text copied (the snapshot's), and what the front end has yet to do.
    const std::string& clipboard() const { return clipboard_; }
    std::vector<std::string> takeCopies() { return std::exchange(copies_, {}); }
    std::vector<std::string> takeShares() { return std::exchange(shares_, {}); }
    bool takeInstall() { return std::exchange(installs_, false); }

  private:
    bool network_;
    std::function<bool()> follow_;
    bool quit_ = false;
    bool reducedMotion_ = false;
    std::vector<std::string> links_;
    std::string clipboard_;
    std::vector<std::string> copies_, shares_;
    bool shareable_ = false, installable_ = false, installs_ = false;
    std::optional<bool> storageKept_;
};

}  // namespace platform
