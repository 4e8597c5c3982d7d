/*
 * Feeds word lists to parseCommandLine in memory and checks both its return value and the text it
 * writes to two streams. The parse helper builds the argv and keeps the result, which holds either
 * a CommandLine or an int exit status. Tests of accepted words read the options out of the
 * CommandLine. Refused words must give status 2 and text on the error stream, while help and
 * version must give status 0 and text on the output stream.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "app/CommandLine.h"

namespace surati::testing {
namespace {

struct Parsed {
    std::variant<CommandLine, int> result;
    std::string out, err;
};

Parsed parse(std::vector<std::string> words) {
    // The program name takes argv[0], so parse({"--seed", "7"}) passes an argc of 3.
    words.insert(words.begin(), "surati");
    std::vector<const char*> argv;
    // The pointers refer to the strings inside words, so words must not grow or change between
    // here and the parse.
    for (const std::string& w : words) argv.push_back(w.c_str());
    std::ostringstream out, err;
    auto result = parseCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
    return {std::move(result), out.str(), err.str()};
}

TEST(CommandLine, GoodValuesReachTheOptions) {
    const Parsed p = parse({"--headless", "--script", "-", "--data-dir", "/data/x", "--seed",
                            "18446744073709551615", "--ads-latency", "0.25", "--first-ads", "fill",
                            "--ack", "--offline"});
    ASSERT_TRUE(std::holds_alternative<CommandLine>(p.result)) << p.err;
    const CommandLine& c = std::get<CommandLine>(p.result);
    EXPECT_TRUE(c.options.headless);
    EXPECT_EQ(c.options.script, "-");
    EXPECT_EQ(c.options.dataDir, std::filesystem::path("/data/x"));
    // This is 2^64 - 1, the largest 64-bit unsigned value; a parse that went through a signed or a
    // double value could not keep it.
    EXPECT_EQ(c.options.seed, 18446744073709551615ull);
    EXPECT_DOUBLE_EQ(c.options.adsLatency, 0.25);
    EXPECT_TRUE(c.options.firstAdsFill);
    EXPECT_TRUE(c.options.offline);
    EXPECT_TRUE(c.ack);
    EXPECT_EQ(p.err, "");
}

TEST(CommandLine, TheWindowMeetsAdvertsUnlessToldOtherwise) {
    // The last row gives --headless without --second-ads, and the second advert then follows the
    // build setting instead of the windowed default of true.
    const struct {
        std::vector<std::string> words;
        bool first, second;
    } cases[] = {
        {{}, true, true},
        {{"--second-ads", "nofill"}, true, false},
        {{"--headless", "--first-ads", "fill"}, true, settings::kSecondAdsFill},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.words);
        ASSERT_TRUE(std::holds_alternative<CommandLine>(p.result)) << p.err;
        EXPECT_EQ(std::get<CommandLine>(p.result).options.firstAdsFill, c.first);
        EXPECT_EQ(std::get<CommandLine>(p.result).options.secondAdsFill, c.second);
    }
    const Parsed unseeded = parse({});
    // An empty optional means the option was not given, which stays distinct from a given seed of
    // 0.
    EXPECT_FALSE(std::get<CommandLine>(unseeded.result).options.seed.has_value());
    EXPECT_FALSE(std::get<CommandLine>(unseeded.result).options.dataDir.has_value());
}

// A value is never changed to fit: it is refused with one line and status 2.
TEST(CommandLine, ValuesThatWouldBeChangedToFitAreRefused) {
    // The numeric rows sit just past what the types hold: 18446744073709551616 is 2^64, 1e-400
    // would become 0 as a double and 1e400 infinity.
    const struct {
        std::vector<std::string> words;
        const char* says;
    } cases[] = {
        {{"--seed", "-1"}, "--seed: '-1' is not a whole number from 0 to 18446744073709551615"},
        {{"--seed", "18446744073709551616"}, "is not a whole number"},
        {{"--seed", ""}, "--seed: '' is not a whole number"},
        {{"--seed", "12abc"}, "'12abc' is not a whole number"},
        {{"--seed", "+3"}, "'+3' is not a whole number"},
        {{"--data-dir", ""}, "--data-dir: must not be empty"},
        {{"--headless", "--script", ""}, "--script: must not be empty"},
        {{"--script", "-"}, "--script requires --headless"},
        {{"--ads-latency", "1e-400"}, "'1e-400' is out of the range of seconds"},
        {{"--ads-latency", "1e400"}, "'1e400' is out of the range of seconds"},
        {{"--ads-latency", "-1"}, "must be 0 or more seconds"},
        {{"--ads-latency", "nan"}, "'nan' is not a number of seconds"},
        {{"--first-ads", "sometimes"}, "--first-ads"},
        {{"--no-such-option"}, "no-such-option"},
    };
    for (const auto& c : cases) {
        // A row may hold the option alone, as the last one does, so the second word is read only
        // when it exists.
        SCOPED_TRACE(c.words.front() + " " + (c.words.size() > 1 ? c.words[1] : ""));
        const Parsed p = parse(c.words);
        ASSERT_TRUE(std::holds_alternative<int>(p.result));
        EXPECT_EQ(std::get<int>(p.result), 2);
        // One newline means the whole complaint is a single line, so a usage text printed after it
        // would fail here.
        EXPECT_EQ(std::count(p.err.begin(), p.err.end(), '\n'), 1) << p.err;
        EXPECT_NE(p.err.find(c.says), std::string::npos) << p.err;
    }
}

TEST(CommandLine, HelpAndVersionArePrintedAndEndWell) {
    const struct {
        const char* word;
        const char* prints;
    } cases[] = {{"--help", "--data-dir"}, {"--version", "surati "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const Parsed p = parse({c.word});
        ASSERT_TRUE(std::holds_alternative<int>(p.result));
        EXPECT_EQ(std::get<int>(p.result), 0);
        EXPECT_NE(p.out.find(c.prints), std::string::npos) << p.out;
        EXPECT_EQ(p.err, "");
    }
}

}  // namespace
}  // namespace surati::testing
