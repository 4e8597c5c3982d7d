#include "platform/Pictures.h"

namespace platform {

std::filesystem::path Pictures::file(std::string_view resource) const {
    if (root_.empty() || resource.empty()) return {};
    // Resource paths come from the game's own code; still, never leave the folder.
    if (resource.find("..") != std::string_view::npos || resource.front() == '/') return {};
    std::filesystem::path p = root_ / (std::string(resource) + ".png");
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec) ? p : std::filesystem::path{};
}

}  // namespace platform
