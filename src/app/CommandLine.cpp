/*
 * Turns the program's arguments into a filled CommandLine, or into an exit status when the run
 * should end at once. Validators judge the text of the values while CLI11 parses, so a bad value
 * ends as one error line and status 2. Flags and plain options are written straight into the
 * result, while the data folder, the seed and the two advert choices go through local strings and
 * are settled after the parse, when it is known which options were given.
 */
#include "app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <ostream>
#include <system_error>

#include "platform/Strings.h"

namespace surati {

namespace {

// A validator's message, or "" for a good value.
using Check = std::function<std::string(const std::string&)>;

// The check sees its text by const reference, so it can refuse a value but not rewrite it. The
// name stands for the value in the help.
CLI::Validator validator(Check check, const char* name) {
    return CLI::Validator(std::move(check), name);
}

// The parse must use up the whole text: "12x" stops at the x and is refused. A minus sign is no
// part of an unsigned number here, so "-1" fails rather than wrapping round, and
// 18446744073709551616 fails as out of range.
std::string seedCheck(const std::string& s) {
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (!s.empty() && ec == std::errc() && end == s.data() + s.size()) return {};
    return "'" + platform::excerpt(s) + "' is not a whole number from 0 to 18446744073709551615";
}

// "1e999" is reported as out of range, "5s" and an empty text as no number, and "-1" as below
// zero. from_chars also reads "inf" and "nan" as doubles, which is why the value must be finite as
// well.
std::string secondsCheck(const std::string& s) {
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec == std::errc::result_out_of_range)
        return "'" + platform::excerpt(s) + "' is out of the range of seconds this game can hold";
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
        return "'" + platform::excerpt(s) + "' is not a number of seconds";
    return v >= 0 ? "" : "must be 0 or more seconds";
}

std::string nonEmpty(const std::string& s) {
    return s.empty() ? "must not be empty" : "";
}

}  // namespace

std::variant<CommandLine, int> parseCommandLine(int argc, const char* const* argv,
                                                std::ostream& out, std::ostream& err) {
    CommandLine line;
    // An alias into the result: the flags and options bound to it below fill `line` itself during
    // the parse.
    Options& options = line.options;
    std::string dataDir, seed;
    CLI::App cli{"surati: guess the Georgian word for the hidden picture"};
    cli.set_version_flag("--version", std::string("surati ") + settings::kVersion);
    auto* headless =
        cli.add_flag("--headless", options.headless,
                     "Run without a window; alone, print the first level and its answer");
    // The window is played by hand: a script there would be dropped unseen.
    cli.add_option("--script", options.script,
                   "With --headless: run this command script (- for stdin)")
        ->check(validator(nonEmpty, "FILE"))
        ->needs(headless);
    // Kept in a local string, so that the default in the options stays when the option is absent.
    auto* dataDirOption = cli.add_option("--data-dir", dataDir, "Folder of the saved progress")
                              ->check(validator(nonEmpty, "DIR"));
    auto* seedOption =
        cli.add_option("--seed", seed, "Seed of the random generator (repeatable runs)")
            ->check(validator(seedCheck, "N"));
    cli.add_flag("--offline", options.offline, "Report no network connection");
    cli.add_flag("--reduced-motion", options.reducedMotion,
                 "Shorten motion to fades, as a system's reduced-motion setting asks");
    std::string firstAds = options.firstAdsFill ? "fill" : "nofill";
    std::string secondAds = options.secondAdsFill ? "fill" : "nofill";
    cli.add_option("--ads-latency", options.adsLatency,
                   "Seconds of game time an advert takes to load (simulated ad network)")
        ->check(validator(secondsCheck, "SECONDS"));
    auto* firstAdsOption =
        cli.add_option("--first-ads", firstAds,
                       "Whether the first ad service has adverts (default: fill in the window)")
            ->check(CLI::IsMember({"fill", "nofill"}));
    auto* secondAdsOption =
        cli.add_option("--second-ads", secondAds,
                       "Whether the second ad service has adverts (default: fill in the window)")
            ->check(CLI::IsMember({"fill", "nofill"}));
    cli.add_option("--assets", options.assets, "Folder holding the pictures (Sprites/...)");
    cli.add_flag("--quit-after-first-frame", options.quitAfterFirstFrame,
                 "End as soon as the first frame is drawn (for timing the start-up)");
    cli.add_flag("--from-desktop", options.fromDesktop,
                 "As the desktop's menu starts it: a reason to end before the window opens is "
                 "also shown in a message box");
    cli.add_flag("--ack", line.ack,
                 "With --script: print \"ok N\" once line N has completed and is stored "
                 "(\"pending N\" while the disk refuses its changes)");
    // CLI11 reports a request for help or the version by throwing too, with exit code 0; its text
    // goes to `out`. Real errors become a single line on `err`.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return cli.exit(e, out, err);  // --help
        err << "surati: " << e.what() << " (see --help)\n";
        return 2;
    }
    // An option converts to true when it was given. So "--first-ads nofill" yields false, while
    // leaving it out yields no value, and advertsFill can tell the two apart. IsMember has already
    // limited the text to two words, so whatever isn't "fill" is "nofill".
    auto asked = [](const CLI::Option* option, const std::string& value) {
        return *option ? std::optional<bool>(value == "fill") : std::nullopt;
    };
    // Must follow the parse: `headless` is final only then, as --headless may stand after
    // --first-ads on the command line.
    options.firstAdsFill =
        advertsFill(asked(firstAdsOption, firstAds), !options.headless, settings::kFirstAdsFill);
    options.secondAdsFill =
        advertsFill(asked(secondAdsOption, secondAds), !options.headless, settings::kSecondAdsFill);
    if (*dataDirOption) options.dataDir = dataDir;
    if (*seedOption) {
        std::uint64_t v = 0;
        // The result needs no test, since seedCheck accepted this same text with the same
        // conversion.
        std::from_chars(seed.data(), seed.data() + seed.size(), v);
        options.seed = v;
    }
    return line;
}

}  // namespace surati
