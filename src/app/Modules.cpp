#include "app/Modules.h"

#include <dlfcn.h>

#include <filesystem>

#include "BuildSettings.h"

namespace surati {

void* moduleEntry(const char* file, const char* symbol, std::string& why) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path folder = ec ? std::filesystem::path{} : self.parent_path();
    // Beside the binary in a build folder; installed, where the install put them.
    std::filesystem::path path = folder / file;
    if (!std::filesystem::is_regular_file(path, ec))
        path = (folder / settings::kModulesFromBinary / file).lexically_normal();
    // Kept loaded for the rest of the run: its code runs the frames. Symbols
    // are bound as they are first called, which starts it sooner.
    void* module = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!module) {
        const char* error = dlerror();
        why = "cannot load " + path.string() + " (" + (error ? error : "unknown error") + ")";
        return nullptr;
    }
    void* entry = dlsym(module, symbol);
    if (!entry) why = path.string() + " has no " + symbol;
    return entry;
}

}  // namespace surati
