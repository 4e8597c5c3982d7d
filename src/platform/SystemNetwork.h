#pragma once

#include <chrono>
#include <functional>

namespace platform {

// Whether this machine reports a network connection: some interface other
// than loopback is up and has an address. Any connection counts.
bool systemHasNetwork();

// The machine's network as the game asks for it: a connection lost or found
// during play is seen within a second. An answer is kept for at most a second,
// so a burst of questions asks the machine once.
class SystemNetwork {
  public:
    using Clock = std::chrono::steady_clock;
    explicit SystemNetwork(std::function<bool()> probe = systemHasNetwork,
                           std::function<Clock::time_point()> now = Clock::now)
        : probe_(std::move(probe)), now_(std::move(now)) {}

    bool connected();

    static constexpr Clock::duration kKeptFor = std::chrono::seconds(1);

  private:
    std::function<bool()> probe_;
    std::function<Clock::time_point()> now_;
    bool asked_ = false;
    bool connected_ = false;
    Clock::time_point askedAt_;
};

}  // namespace platform
