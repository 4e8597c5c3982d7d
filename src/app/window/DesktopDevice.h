#pragma once

#include <sys/types.h>

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/Device.h"
#include "screens/Links.h"

namespace surati::window {

// The game's links, as the window opens them: the game's own store links
// only, handed to the desktop's opener without a shell.
using surati::allowedLink;
using surati::webPageFor;

// The device as the window sees it: the network as the program's device says,
// links opened by the desktop without waiting for it (openLink returns at
// once), quitting ends the window. The error stream must outlive the
// program's last link.
class DesktopDevice : public platform::Device {
  public:
    DesktopDevice(const platform::Device& network, std::ostream& err)
        : network_(network), err_(err) {}
    bool hasNetwork() const override { return network_.hasNetwork(); }
    void openLink(const std::string& url) override;
    void quit() override { quit_ = true; }
    bool quitRequested() const override { return quit_; }

  private:
    const platform::Device& network_;
    std::ostream& err_;
    bool quit_ = false;
};

}  // namespace surati::window
