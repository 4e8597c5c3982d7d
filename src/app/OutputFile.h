#pragma once

#include <string>
#include <string_view>

namespace surati {

// Writes `path` whole or not at all: the bytes go to a new file beside it,
// which takes the name only once every byte is written and the file closed,
// so that a full disk leaves no partial file under the name. A target that is
// no regular file (a device, a pipe) is written directly, every byte checked.
// Returns "" or one line saying what failed.
std::string writeWhole(const std::string& path, std::string_view bytes);

}  // namespace surati
