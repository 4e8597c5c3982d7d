#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

namespace platform {
class FrameBuilder;
struct FrameList;
}  // namespace platform

namespace surati {

class Program;
struct Options;

// What a screen of the canvas's own shape (unit 1) is given to draw, made
// with the builder a front end measures its fonts with.
using PictureSource = std::function<platform::FrameList(platform::FrameBuilder& builder)>;

// The window front end lives in a module of its own, surati-window.so beside
// the program, so that a headless run loads none of the window libraries: the
// module is loaded the first time a window or a screenshot is asked for.
class WindowFrontEnd {
  public:
    virtual ~WindowFrontEnd() = default;
    // Opens the display a player sees; false after saying why on `err`, in
    // one line. Called while the program has one thread (see main.cpp).
    virtual bool openDisplay(std::ostream& err) = 0;
    // Plays the game in a window until it is closed or the game quits; the
    // exit status. The display is opened first if it is not open yet. The
    // game is made by `start`, on another thread while the window opens (its
    // store may wait on the disk meanwhile); when it gives none, the window
    // closes unseen and the status is 1.
    virtual int run(const Options& options, const std::function<Program*()>& start,
                    std::ostream& err) = 0;
    // The screen as the window would show it, `picture`, as a PNG; "" or why
    // not, in one line.
    virtual std::string screenshot(Program& program, const PictureSource& picture,
                                   const std::string& file) = 0;
    // Shows `text` in a message box and waits until the player closes it.
    virtual void tell(const std::string& text) = 0;
};

// The module's front end; null after saying why on `err`, in one line.
std::unique_ptr<WindowFrontEnd> loadWindowFrontEnd(std::ostream& err);

// A reason to end, for a player who started the game from the desktop's menu
// and sees no terminal: a message box, when the window module loads.
void tellOnDesktop(const std::string& text);

// The runner's `screenshot FILE`, drawn by the window's renderer from what
// `picture` gives; the module loads at the first screenshot.
std::function<std::string(const std::string& file)> windowScreenshot(Program& program,
                                                                     PictureSource picture);

}  // namespace surati

// What the module exports: a new front end, the caller's to delete.
extern "C" surati::WindowFrontEnd* surati_window_front_end();
