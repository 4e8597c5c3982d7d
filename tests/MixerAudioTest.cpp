// The window's sound: a clip heard through the mixer.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "RunScript.h"
#include "app/SoundBank.h"
#include "app/sound/MixerAudio.h"

namespace surati::testing {
namespace {

// The mixer writes what it plays to a file through SDL's disk driver.
TEST(Sound, AClipPlaysThroughTheMixer) {
    std::filesystem::path dir = makeTempDir();
    std::filesystem::path out = dir / "mixed.raw";
    // SDL picks its driver when audio is opened, so both variables must be set before open().
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    {
        std::ostringstream err;
        sound::MixerAudio audio(err);
        ASSERT_TRUE(audio.open()) << err.str();
        audio.play(clipNamed("Click"));
        // The mixer plays in the background, so the test has to wait for the clip to reach the
        // file.
        SDL_Delay(400);
    }
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    std::ifstream in(out, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    int peak = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // Joins two bytes, low one first, into a signed sample: E8 03 gives 1000 and 18 FC gives
        // -1000.
        auto v = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                           (static_cast<unsigned char>(bytes[i + 1]) << 8));
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    }
    EXPECT_GT(bytes.size(), 0u);
    // Silence is written to the file too, as zeros, so a file with bytes in it does not yet prove
    // that a clip was played.
    EXPECT_GT(peak, 1000) << "the click was not heard";
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace surati::testing
