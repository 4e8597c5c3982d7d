/*
 * Reads a script line by line and turns each line into a call of a named command, which drives the
 * game through the player. The constructor fills one table with the built-in, advert and typing
 * commands, and run looks up each line's first word there. A command reports failure by returning
 * a non-empty string, which ends the run with status 2. After a line that succeeds, run
 * acknowledges it if asked, flushes the output and stops once the device has been asked to quit.
 */
#include "app/Runner.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/AdCommands.h"
#include "app/OutputFile.h"
#include "app/Program.h"
#include "app/Snapshot.h"
#include "app/TypingCommands.h"
#include "platform/Strings.h"

namespace surati {

namespace {

// Any run of white space separates words, so a blank line gives none and a carriage return before
// the newline is dropped.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// from_chars stops at the first character it cannot use, so the end check is what refuses "12x";
// an empty or overflowing word fails through ec.
template <class T>
bool parse(const std::string& s, T& value) {
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// Past these a script asks for hours of play: a mistake, not a test.
constexpr long kMaxFrames = 216000;  // one hour at 60 frames a second
// The same hour as kMaxFrames, in seconds. The message of "wait" spells the number out, so the two
// change together.
constexpr double kMaxWaitSeconds = 3600;

// A script line of at most Runner::kMaxLineBytes bytes; false at the end of
// the script. `tooLong` when the line goes on past that.
bool readLine(std::istream& in, std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    for (std::istream::int_type c; (c = in.get()) != std::istream::traits_type::eof();) {
        if (c == '\n') return true;
        // Tested before the byte is added: a line of exactly 4096 bytes passes if a newline or the
        // end follows, while one more byte stops the reading, which bounds the memory used.
        if (line.size() == Runner::kMaxLineBytes) {
            tooLong = true;
            return true;
        }
        line.push_back(static_cast<char>(c));
    }
    // A last line without a newline still counts, but a script ending in a newline gives no extra
    // empty line.
    return !line.empty();
}

std::string quote(const std::string& s) {
    return "'" + platform::excerpt(s) + "'";
}

}  // namespace

bool parseDecimal(const std::string& s, double& value) {
    // Not from_chars: the browser toolchain's library lacks it for doubles.
    // strtod alone would also take spaces, a sign, hex, "inf" and "nan".
    if (s.empty() || s[0] == '+' || s.find_first_not_of("0123456789.eE+-") != std::string::npos)
        return false;
    char* end = nullptr;
    value = std::strtod(s.c_str(), &end);
    // The whole word must be used, which refuses "1e" and "1-2"; "1e999" becomes infinity and is
    // refused as not finite.
    return end == s.c_str() + s.size() && std::isfinite(value);
}

Runner::Runner(Program& program, Player& player, std::ostream& out, std::ostream& err,
               Screenshot screenshot)
    : program_(program), player_(player), out_(out), err_(err) {
    addBuiltins(std::move(screenshot));
    addAdCommands(*this, program_, player_);
    addTypingCommands(*this, program_, player_);
}

// A name added again replaces the earlier command.
void Runner::add(const std::string& name, Command command) {
    commands_[name] = std::move(command);
}

// Rounds to the nearest frame: 0.5 seconds gives 30 frames, 0.005 gives none. A quit request ends
// the wait early, without an error.
void Runner::waitSeconds(double seconds) {
    // Count frames, not time, so a paused engine cannot stall the wait forever.
    long frames = std::lround(seconds / Program::kFrameSeconds);
    for (long i = 0; i < frames && !program_.device().quitRequested(); ++i) player_.frame();
}

void Runner::addBuiltins(Screenshot screenshot) {
    add("frames", [this](const std::vector<std::string>& a) -> std::string {
        long n = 0;
        if (a.size() != 1 || !parse(a[0], n) || n < 0 || n > kMaxFrames)
            return "frames takes a count from 0 to " + std::to_string(kMaxFrames);
        for (long i = 0; i < n && !program_.device().quitRequested(); ++i) player_.frame();
        return {};
    });
    add("wait", [this](const std::vector<std::string>& a) -> std::string {
        double s = 0;
        if (a.size() != 1 || !parseDecimal(a[0], s) || s < 0 || s > kMaxWaitSeconds)
            return "wait takes seconds from 0 to 3600";
        waitSeconds(s);
        return {};
    });
    add("tap", [this](const std::vector<std::string>& a) -> std::string {
        if (a.size() == 2) {
            double x = 0, y = 0;
            if (!parseDecimal(a[0], x) || !parseDecimal(a[1], y)) return "tap takes NAME or X Y";
            player_.tap({static_cast<float>(x), static_cast<float>(y)});
            return {};
        }
        if (a.size() != 1) return "tap takes NAME or X Y";
        platform::Node n = program_.engine().scene().find(a[0]);
        if (!n) return "no object named " + quote(a[0]);
        // Only the object's centre matters: the tap goes to that canvas point, whether or not the
        // object is visible.
        player_.tap(n.worldRect().center());
        return {};
    });
    add("click", [this](const std::vector<std::string>& a) -> std::string {
        if (a.size() != 1) return "click takes an operation";
        // Takes the first visible match in draw order and taps its centre, so the press travels
        // the player's path instead of calling the button's action directly.
        for (const platform::Node& n : program_.engine().scene().drawOrder()) {
            const platform::ButtonElement* b = n.button();
            if (b && b->operation == a[0] && n.visible()) {
                player_.tap(n.worldRect().center());
                return {};
            }
        }
        return "no shown button is bound to " + quote(a[0]);
    });
    add("back", [this](const std::vector<std::string>& a) -> std::string {
        if (!a.empty()) return "back takes nothing";
        player_.back();
        return {};
    });
    add("dump", [this](const std::vector<std::string>& a) -> std::string {
        if (a.size() != 1) return "dump takes a file or -";
        // Taking the links also clears them, so a dump lists only those opened since the last
        // snapshot.
        nlohmann::json snap = snapshot(program_, player_.takeLinks());
        if (a[0] == "-") {
            // One compact line for a driver reading line by line; the flush lets the stream test
            // below notice a failed write.
            out_ << snap.dump() << '\n' << std::flush;
            return out_ ? std::string{} : "cannot write the snapshot to standard output";
        }
        return writeWhole(a[0], snap.dump(1) + '\n');
    });
    add("screenshot",
        [shoot = std::move(screenshot)](const std::vector<std::string>& a) -> std::string {
            return a.size() == 1 ? shoot(a[0]) : "screenshot takes a file";
        });
    add("quit", [this](const std::vector<std::string>& a) -> std::string {
        if (!a.empty()) return "quit takes nothing";
        // Only records the request: run still acknowledges this line before it stops.
        program_.device().quit();
        return {};
    });
}

int Runner::run(std::istream& script) {
    std::string line;
    bool tooLong = false;
    long number = 1;
    // Blank and comment-only lines are counted and acknowledged too, so the number matches the
    // script's own lines.
    for (; readLine(script, line, tooLong); ++number) {
        if (tooLong) {
            err_ << "script line " << number << ": longer than " << kMaxLineBytes << " bytes\n";
            return 2;
        }
        // A # starts a comment anywhere in the line, so no argument can contain one.
        if (std::size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::vector<std::string> w = words(line);
        if (!w.empty()) {
            auto it = commands_.find(w[0]);
            if (it == commands_.end()) {
                err_ << "script line " << number << ": unknown command " << quote(w[0]) << '\n';
                return 2;
            }
            std::string error = it->second({w.begin() + 1, w.end()});
            if (!error.empty()) {
                // Flushed so that output already written comes out ahead of the error.
                out_.flush();
                err_ << "script line " << number << ": " << error << '\n';
                return 2;
            }
        }
        const bool ended = program_.device().quitRequested();
        // The game itself asked to end (its exit button): say how it ended.
        if (ended && !w.empty() && w[0] != "quit")
            out_ << snapshot(program_, player_.takeLinks()).dump() << '\n';
        // "ok" only once the line's changes are stored: a driver that kills the
        // program may count on every line acknowledged so.
        if (ack_)
            out_ << (program_.prefs().pendingChanges() ? "pending " : "ok ") << number << '\n';
        out_.flush();
        if (!out_) {
            err_ << "script line " << number << ": cannot write to standard output\n";
            return 2;
        }
        if (ended) break;
    }
    // Reading stops alike at the end of the script and on a read error; bad() tells them apart.
    if (script.bad()) {
        err_ << "script line " << number << ": cannot read the script\n";
        return 2;
    }
    return 0;
}

}  // namespace surati
