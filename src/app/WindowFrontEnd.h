#pragma once

#include <functional>
#include <future>
#include <iosfwd>
#include <memory>
#include <string>

namespace surati {

class Program;

// The window front end lives in a module of its own, surati-window.so beside
// the program, so that a headless run loads none of the window libraries: the
// module is loaded the first time a window or a screenshot is asked for.
class WindowFrontEnd {
  public:
    virtual ~WindowFrontEnd() = default;
    // Plays the game in a window until it is closed or the game quits; the exit status.
    virtual int run(Program& program, std::ostream& err) = 0;
    // The screen as the window would show it, as a PNG; "" or why not, in one line.
    virtual std::string screenshot(Program& program, const std::string& file) = 0;
};

// Starts loading the module on another thread, so its libraries load while
// the program does its other start-up work; the future is done once it is
// loaded (or could not be: loadWindowFrontEnd then says why).
std::future<void> preloadWindowFrontEnd();

// The module's front end; null after saying why on `err`, in one line.
std::unique_ptr<WindowFrontEnd> loadWindowFrontEnd(std::ostream& err);

// Plays the game in a window until it is closed or the game quits. Returns the
// exit status: 0, or 1 when there is no display, no window module or a font is
// missing (said in one line on `err`).
int playInWindow(Program& program, std::ostream& err);

// The runner's `screenshot FILE`, drawn by the window's renderer; the module
// loads at the first screenshot.
std::function<std::string(const std::string& file)> windowScreenshot(Program& program);

}  // namespace surati

// What the module exports: a new front end, the caller's to delete.
extern "C" surati::WindowFrontEnd* surati_window_front_end();
