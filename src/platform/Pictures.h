#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Picture resources by path ("Sprites/Teams/12"), as PNG files below a folder.
class Pictures {
  public:
    explicit Pictures(std::filesystem::path root = {}) : root_(std::move(root)) {}
    // The file for a resource path, or an empty path when there is none (a
    // missing picture leaves the image without one).
    std::filesystem::path file(std::string_view resource) const;
    bool exists(std::string_view resource) const { return !file(resource).empty(); }
    const std::filesystem::path& root() const { return root_; }

  private:
    std::filesystem::path root_;
};

}  // namespace platform
