#include "app/WindowFrontEnd.h"

#include <ostream>
#include <sstream>
#include <vector>

#include "app/Modules.h"

namespace surati {

std::future<void> preloadWindowFrontEnd() {
    return std::async(std::launch::async, [] {
        std::string why;
        moduleEntry("surati-window.so", "surati_window_front_end", why);
    });
}

std::unique_ptr<WindowFrontEnd> loadWindowFrontEnd(std::ostream& err) {
    std::string why;
    using Make = WindowFrontEnd* (*)();
    auto make =
        reinterpret_cast<Make>(moduleEntry("surati-window.so", "surati_window_front_end", why));
    if (!make) {
        err << "surati: no window front end: " << why
            << "; to play without one: ./play --headless --script FILE\n";
        return nullptr;
    }
    return std::unique_ptr<WindowFrontEnd>(make());
}

int playInWindow(Program& program, std::ostream& err) {
    std::unique_ptr<WindowFrontEnd> window = loadWindowFrontEnd(err);
    return window ? window->run(program, err) : 1;
}

std::function<std::string(const std::string& file)> windowScreenshot(Program& program) {
    auto window = std::make_shared<std::unique_ptr<WindowFrontEnd>>();
    return [&program, window](const std::string& file) -> std::string {
        if (!*window) {
            std::ostringstream why;
            *window = loadWindowFrontEnd(why);
            if (!*window) {
                std::string line = why.str();
                if (!line.empty() && line.back() == '\n') line.pop_back();
                return line;
            }
        }
        return (*window)->screenshot(program, file);
    };
}

}  // namespace surati
