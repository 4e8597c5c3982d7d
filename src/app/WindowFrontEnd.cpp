/*
 * Gets the window front end from its module and hands it to two users, a one-off message box and
 * the runner's screenshots. Both go through the one loader, which reports failure as null plus a
 * line on the stream it was given, so each user decides whether that line is dropped or returned.
 */
#include "app/WindowFrontEnd.h"

#include <ostream>
#include <sstream>
#include <vector>

#include "app/Modules.h"

namespace surati {

std::unique_ptr<WindowFrontEnd> loadWindowFrontEnd(std::ostream& err) {
    std::string why;
    using Make = WindowFrontEnd* (*)();
    auto make =
        reinterpret_cast<Make>(moduleEntry("surati-window.so", "surati_window_front_end", why));
    if (!make) {
        err << "surati: no window front end: " << why
            << "; to play without one: surati --headless --script FILE\n";
        return nullptr;
    }
    return std::unique_ptr<WindowFrontEnd>(make());
}

void tellOnDesktop(const std::string& text) {
    std::ostringstream ignored;  // without the module, standard error has said it all
    if (std::unique_ptr<WindowFrontEnd> window = loadWindowFrontEnd(ignored)) window->tell(text);
}

std::function<std::string(const std::string& file)> windowScreenshot(Program& program,
                                                                     PictureSource picture) {
    // std::function needs a copyable callable, which a captured unique_ptr would prevent; through
    // the shared_ptr, copies also share one front end.
    auto window = std::make_shared<std::unique_ptr<WindowFrontEnd>>();
    return
        [&program, window, picture = std::move(picture)](const std::string& file) -> std::string {
            // A failed load leaves this null, so the next screenshot tries again.
            if (!*window) {
                std::ostringstream why;
                *window = loadWindowFrontEnd(why);
                if (!*window) {
                    std::string line = why.str();
                    if (!line.empty() && line.back() == '\n') line.pop_back();
                    return line;
                }
            }
            return (*window)->screenshot(program, picture, file);
        };
}

}  // namespace surati
