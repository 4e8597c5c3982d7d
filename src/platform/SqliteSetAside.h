#pragma once

// The store's set of files (the database and its sidecars), and setting a
// damaged set aside so that nothing of it is lost, even to a kill midway.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::sqlite {

std::filesystem::path withSuffix(const std::filesystem::path& p, const char* suffix);

// The files of one store: the database, then its sidecars.
std::vector<std::string> setNames(const std::filesystem::path& file);

// Sets the file and its sidecars aside together, keeping their names, in a
// new folder <name>.broken-<time>, recording the move first. Returns the
// folder, or sets `error`; the caller drops the record (dropMarker) once it
// has told the move.
std::optional<std::filesystem::path> moveAside(const std::filesystem::path& file,
                                               const std::string& why, std::string& error);
void dropMarker(const std::filesystem::path& file);

// Completes a setting aside that a kill interrupted, if its record says this
// program began it. Returns the line that tells what was found, or "".
std::string finishSettingAside(const std::filesystem::path& file);

}  // namespace platform::sqlite
