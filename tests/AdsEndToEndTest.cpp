#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "RunScript.h"

namespace surati::testing {
namespace {

using nlohmann::json;

class AdsEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override { dir = makeTempDir(); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    ScriptRun run(const std::string& script, const std::string& args = "--seed 4") {
        std::filesystem::remove_all(dir / "data");
        return runScript(script, dir / "data", args);
    }
    std::filesystem::path dir;
};

TEST_F(AdsEndToEnd, LoadsTakeTheLatencyAndFollowTheFillSettings) {
    ScriptRun r =
        run("ads first fill\n"
            "frames 1\n"
            "dump -\n"
            "wait 0.45\n"
            "dump -\n"
            "wait 0.1\n"
            "dump -\n"
            "ads latency 0\n"
            "ads second fill\n"
            "frames 1\n"
            "dump -\n",
            "--ads-latency 0.5 --second-ads nofill");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.snapshots.size(), 4u);
    const json& start = r.snapshots[0]["ads"];
    EXPECT_EQ(start["first"]["loads"], 1);
    EXPECT_EQ(start["interstitial"]["requests"], 1);
    EXPECT_TRUE(start["banner"]["created"]);
    EXPECT_FALSE(start["first"]["loaded"]);
    EXPECT_FALSE(r.snapshots[1]["ads"]["first"]["loaded"]);
    const json& loaded = r.snapshots[2]["ads"];
    EXPECT_TRUE(loaded["first"]["loaded"]);
    EXPECT_TRUE(loaded["interstitial"]["loaded"]);
    EXPECT_TRUE(loaded["banner"]["loaded"]);
    EXPECT_FALSE(loaded["banner"]["shown"]);
    EXPECT_FALSE(loaded["second"]["ready"]);
    EXPECT_TRUE(r.snapshots[3]["ads"]["second"]["ready"]);
}

TEST_F(AdsEndToEnd, RefusesWhatItCannotDo) {
    for (const char* line :
         {"advert finish", "advert close", "advert fail", "advert", "ads first", "ads third fill",
          "ads first maybe", "ads latency -1", "ads latency inf", "network", "network maybe"}) {
        SCOPED_TRACE(line);
        ScriptRun r = run(std::string("frames 1\n") + line + "\ndump -\n");
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("script line 2"), std::string::npos) << r.err;
        EXPECT_TRUE(r.snapshots.empty());
    }
    for (const char* args :
         {"--first-ads sometimes", "--second-ads yes", "--ads-latency -1", "--ads-latency nan"}) {
        SCOPED_TRACE(args);
        ScriptRun r = run("dump -\n", args);
        EXPECT_NE(r.status, 0);
        EXPECT_TRUE(r.snapshots.empty());
    }
}

}  // namespace
}  // namespace surati::testing
