#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace platform {

// Picture resources by path ("Sprites/Teams/12"), as PNG files below a folder.
class Pictures {
  public:
    explicit Pictures(std::filesystem::path root = {}) : root_(std::move(root)) {}
    // Pictures that live elsewhere (the browser fetches them): only the list
    // of resources is known here, and file() finds none.
    explicit Pictures(std::set<std::string, std::less<>> listed) : listed_(std::move(listed)) {}
    // The file for a resource path, or an empty path when there is none (a
    // missing picture leaves the image without one).
    std::filesystem::path file(std::string_view resource) const;
    bool exists(std::string_view resource) const {
        return listed_ ? listed_->count(resource) > 0 : !file(resource).empty();
    }
    const std::filesystem::path& root() const { return root_; }

  private:
    std::filesystem::path root_;
    std::optional<std::set<std::string, std::less<>>> listed_;
};

}  // namespace platform
