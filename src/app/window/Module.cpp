// The entry point of the window module (see app/WindowFrontEnd.h).
#include <SDL.h>

#include <memory>
#include <sstream>

#include "app/Program.h"
#include "app/WindowFrontEnd.h"
#include "app/window/MessageBox.h"
#include "app/window/Screenshot.h"
#include "app/window/Window.h"

namespace surati::window {

namespace {

// Joins the window, screenshots and message box behind the one interface the program calls. The
// display and the screenshot maker are each made on first need and kept, so asking again costs
// nothing.
class SdlFrontEnd : public WindowFrontEnd {
  public:
    bool openDisplay(std::ostream& err) override {
        if (!display_) display_ = openVideo(err);
        return display_ != nullptr;
    }

    int run(const Options& options, const std::function<Program*()>& start,
            std::ostream& err) override {
        // Does nothing more than confirm the display when openDisplay was called earlier; the open
        // display is then handed over to the game's window.
        if (!openDisplay(err)) return 1;
        return runGameWindow(options, start, std::move(display_), err);
    }

    std::string screenshot(Program& program, const PictureSource& picture,
                           const std::string& file) override {
        // Fonts are opened at the first screenshot, so scripts without one need none.
        if (!shooter_) {
            std::ostringstream why;
            shooter_ = Screenshot::create(why);
            if (!shooter_) {
                // The reason comes as a printed line; it is returned as the error without its line
                // break. shooter_ stays null, so the next screenshot tries again.
                std::string line = why.str();
                if (!line.empty() && line.back() == '\n') line.pop_back();
                return line;
            }
        }
        platform::PngSizes sizes(program.engine().pictures());
        // The frame is laid out with the same fonts that will draw it, so measured and drawn
        // widths agree.
        platform::FrameBuilder builder(shooter_->fonts(), sizes);
        return shooter_->save(picture(builder), program.engine().pictures(), file);
    }

    void tell(const std::string& text) override {
        if (!showMessageBox(text))
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "სურათი", text.c_str(), nullptr);
    }

  private:
    std::unique_ptr<Video> display_;
    std::unique_ptr<Screenshot> shooter_;
};

}  // namespace

}  // namespace surati::window

extern "C" __attribute__((visibility("default"))) surati::WindowFrontEnd*
surati_window_front_end() {
    // Nothing here keeps the pointer. C linkage leaves the name unmangled, so it can be looked up
    // as written.
    return new surati::window::SdlFrontEnd();
}
