/*
 * Checks how the engine runs coroutine sequences. startSequence runs one up to its first co_await;
 * after that engine.frame resumes it, for Wait once enough game time has passed and for EndOfFrame
 * after drawing. A sequence is tied to an owner node and ends with it. Each test reads the order
 * of events from the fixture's log.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"

namespace platform {
namespace {

struct SequenceTest : testing::EngineFixture {
    std::vector<std::string> log;

    // The name is taken by value because the coroutine outlives the call that made it; a reference
    // to a temporary would dangle after the first wait. Each step logs before it waits, so a count
    // of 2 gives s0, s1 and then s.end.
    Sequence steps(std::string name, double wait, int count) {
        for (int i = 0; i < count; ++i) {
            log.push_back(name + std::to_string(i));
            co_await Wait{wait};
        }
        log.push_back(name + ".end");
    }
    Sequence atEndOfFrame(std::string name) {
        co_await EndOfFrame{};
        log.push_back(name);
    }
};

TEST_F(SequenceTest, FirstStepRunsAtOnce) {
    Node owner = engine.scene().create("Owner");
    engine.startSequence(owner, steps("s", 0.5, 2));
    EXPECT_EQ(log, (std::vector<std::string>{"s0"}));
}

TEST_F(SequenceTest, WaitsResumeAfterTheirGameTime) {
    Node owner = engine.scene().create("Owner");
    engine.startSequence(owner, steps("s", 0.05, 2));  // 3 frames of 1/60
    engine.frame(kFrame);
    engine.frame(kFrame);
    EXPECT_EQ(log.size(), 1u);
    engine.frame(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"s0", "s1"}));
}

TEST_F(SequenceTest, ALongFrameResumesEveryDueStepInOrder) {
    Node owner = engine.scene().create("Owner");
    engine.startSequence(owner, steps("s", 0.03, 3));
    engine.frame(0.5f);
    // The three waits end at 0.03, 0.06 and 0.09 s, all within the one frame of 0.5 s, so none is
    // put off to a later frame.
    EXPECT_EQ(log, (std::vector<std::string>{"s0", "s1", "s2", "s.end"}));
}

TEST_F(SequenceTest, EndOfFrameResumesInStartOrderAfterDrawing) {
    Node owner = engine.scene().create("Owner");
    engine.onDraw = [&] { log.push_back("draw"); };
    engine.startSequence(owner, atEndOfFrame("first"));
    engine.startSequence(owner, atEndOfFrame("second"));
    engine.startSequence(owner, atEndOfFrame("third"));
    engine.frame(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"draw", "first", "second", "third"}));
}

TEST_F(SequenceTest, SequenceDiesWithItsOwnerMidWait) {
    Node owner = engine.scene().create("Owner");
    engine.startSequence(owner, steps("s", 0.1, 5));
    engine.frame(kFrame);
    owner.destroy();
    engine.frame(1.f);  // long enough for every step
    EXPECT_EQ(log, (std::vector<std::string>{"s0"}));
    EXPECT_EQ(engine.scheduler().running(), 0u);
}

TEST_F(SequenceTest, NoGameTimePassesWhilePaused) {
    Node owner = engine.scene().create("Owner");
    engine.startSequence(owner, steps("s", 0.05, 1));
    engine.setPaused(true);
    for (int i = 0; i < 10; ++i) engine.frame(kFrame);
    EXPECT_EQ(log.size(), 1u);
    engine.setPaused(false);
    for (int i = 0; i < 3; ++i) engine.frame(kFrame);
    // With a count of 1 the second entry is s.end. The ten paused frames would have covered the
    // 0.05 s wait; only the three after them count.
    EXPECT_EQ(log.size(), 2u);
}

}  // namespace
}  // namespace platform
