#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace surati {

class Program;

// The way a script's input reaches the game: the path a player's front end
// takes (front::Scripted, over front::Session), one frame of the fixed step
// at a time.
class Player {
  public:
    virtual ~Player() = default;
    virtual void frame() = 0;
    // A press and release at a canvas point, and the frame that takes it.
    virtual void tap(platform::Vec2 canvas) = 0;
    // A key by its name and the frame that takes it; false for no such key.
    virtual bool key(std::string_view name) = 0;
    // The back key and its frame: it closes an advert on screen, else the
    // game sees it held.
    virtual void back() = 0;
    // The game's own links it opened since the last call.
    virtual std::vector<std::string> takeLinks() = 0;
};

// A finite decimal number, the whole word ("1", "-2.5", "1e3"); false otherwise.
bool parseDecimal(const std::string& s, double& value);

// The script runner: reads one command a line and drives the program frame by
// frame. Used by the end-to-end tests and for checking the game by hand; the
// commands are described in docs/automation.md, and every front end has all
// of them.
class Runner {
  public:
    // `screenshot FILE` is the one command a front end provides: it draws the
    // screen into FILE and returns "" or why not.
    using Screenshot = std::function<std::string(const std::string& file)>;
    Runner(Program& program, Player& player, std::ostream& out, std::ostream& err,
           Screenshot screenshot);

    // Runs until the script ends, `quit`, or an error. Returns the exit status:
    // 0, or 2 for a malformed or overlong line, a command that cannot be
    // carried out, a script that cannot be read or output that cannot be written.
    int run(std::istream& script);
    static constexpr std::size_t kMaxLineBytes = 4096;

    // A command's words after its name; returns an error message, or "" when done.
    using Command = std::function<std::string(const std::vector<std::string>& args)>;
    void add(const std::string& name, Command command);

    // Runs frames until `seconds` of game time have passed.
    void waitSeconds(double seconds);
    // After each line completes, print "ok N" (its changes are stored) or
    // "pending N" (the store holds some in memory only) and flush, so a driver
    // knows which commands had finished, and were kept, when it stopped the
    // program.
    void setAck(bool ack) { ack_ = ack; }

  private:
    void addBuiltins(Screenshot screenshot);

    Program& program_;
    Player& player_;
    std::ostream& out_;
    std::ostream& err_;
    std::map<std::string, Command> commands_;
    bool quit_ = false;
    bool ack_ = false;
};

}  // namespace surati
