#include "app/WindowFrontEnd.h"

#include <dlfcn.h>

#include <filesystem>
#include <ostream>
#include <sstream>
#include <vector>

#include "app/Runner.h"

namespace surati {

namespace {

constexpr const char* kModule = "surati-window.so";

std::filesystem::path modulePath() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (ec ? std::filesystem::path{} : self.parent_path()) / kModule;
}

}  // namespace

std::unique_ptr<WindowFrontEnd> loadWindowFrontEnd(std::ostream& err) {
    const std::filesystem::path file = modulePath();
    // Kept loaded for the rest of the run: the frames run in its code.
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        err << "surati: cannot load the window front end " << file << " (" << dlerror()
            << "); to play without one: ./play --headless --script FILE\n";
        return nullptr;
    }
    using Make = WindowFrontEnd* (*)();
    auto make = reinterpret_cast<Make>(dlsym(module, "surati_window_front_end"));
    if (!make) {
        err << "surati: " << file << " is not the window front end\n";
        return nullptr;
    }
    return std::unique_ptr<WindowFrontEnd>(make());
}

int runWindow(Program& program, std::ostream& err) {
    std::unique_ptr<WindowFrontEnd> window = loadWindowFrontEnd(err);
    return window ? window->run(program, err) : 1;
}

void addWindowCommands(Runner& runner, Program& program) {
    auto window = std::make_shared<std::unique_ptr<WindowFrontEnd>>();
    runner.add("screenshot", [&program, window](const std::vector<std::string>& a) -> std::string {
        if (a.size() != 1) return "screenshot takes a file";
        if (!*window) {
            std::ostringstream why;
            *window = loadWindowFrontEnd(why);
            if (!*window) {
                std::string line = why.str();
                if (!line.empty() && line.back() == '\n') line.pop_back();
                return line;
            }
        }
        return (*window)->screenshot(program, a[0]);
    });
}

}  // namespace surati
