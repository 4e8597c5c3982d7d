/*
 * Checks how long a network answer is reused, and whether the machine or a fixed state decides
 * what the device reports. The probe and the clock are lambdas over locals, so a test changes a
 * variable and asks again, with no real waiting.
 */
#include <gtest/gtest.h>

#include "platform/Device.h"
#include "platform/SystemNetwork.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

TEST(SystemNetwork, TheMachineIsAskedAgainOnceTheAnswerIsASecondOld) {
    bool up = true;
    int asked = 0;
    SystemNetwork::Clock::time_point t{};
    // The comma counts the call, then returns the current up, so asked shows when the probe really
    // ran.
    SystemNetwork network([&] { return ++asked, up; }, [&] { return t; });

    EXPECT_TRUE(network.connected());
    EXPECT_EQ(asked, 1);
    up = false;
    t += 999ms;
    EXPECT_TRUE(network.connected()) << "an answer under a second old is kept";
    EXPECT_EQ(asked, 1);
    t += 1ms;
    EXPECT_FALSE(network.connected()) << "at a second it is asked again";
    EXPECT_EQ(asked, 2);
    // The last answer was taken at 1000 ms and the clock now reads -4 s, an age of -5 s, which a
    // bare test for under a second would take as fresh.
    t -= 5s;  // a clock that went back must not keep an answer forever
    up = true;
    EXPECT_TRUE(network.connected());
    EXPECT_EQ(asked, 3);
}

TEST(SystemNetwork, TheDeviceFollowsTheMachineUntilGivenAFixedState) {
    bool up = false;
    HeadlessDevice device;
    device.followNetwork([&] { return up; });
    EXPECT_FALSE(device.hasNetwork());
    up = true;
    EXPECT_TRUE(device.hasNetwork()) << "asked each time, not once at start";
    device.setNetwork(false);
    EXPECT_FALSE(device.hasNetwork()) << "a fixed state (the runner's `network off`) holds";
}

}  // namespace
}  // namespace platform
