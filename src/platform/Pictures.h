#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace platform {

// Picture resources by path ("Sprites/Teams/12"), as PNG files below a folder.
class Pictures {
  public:
    explicit Pictures(std::filesystem::path root = {}) : root_(std::move(root)) {}
    // Pictures that live elsewhere (the browser fetches them): whether one is
    // there is asked of `listed`, and file() finds none.
    explicit Pictures(std::function<bool(std::string_view)> listed) : listed_(std::move(listed)) {}
    // The file for a resource path, or an empty path when there is none (a
    // missing picture leaves the image without one).
    std::filesystem::path file(std::string_view resource) const;
    bool exists(std::string_view resource) const {
        return listed_ ? listed_(resource) : !file(resource).empty();
    }
    const std::filesystem::path& root() const { return root_; }

  private:
    std::filesystem::path root_;
    std::function<bool(std::string_view)> listed_;
};

}  // namespace platform
