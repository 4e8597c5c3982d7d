#pragma once

// Runs the real program headless with a script and collects what it prints:
// one JSON snapshot per `dump -` line.
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace surati::testing {

struct ScriptRun {
    int status = -1;
    std::vector<nlohmann::json> snapshots;
    std::string err;
};

inline std::filesystem::path makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "surati-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    return made ? std::filesystem::path(made) : std::filesystem::path{};
}

// `args` are extra command-line words (e.g. "--seed 3"); they are the test's own.
inline ScriptRun runScript(const std::string& script, const std::filesystem::path& dataDir,
                           const std::string& args = "") {
    std::filesystem::path dir = makeTempDir();
    std::ofstream(dir / "script.txt") << script;
    std::string cmd = std::string(SURATI_BINARY) + " --headless --script '" +
                      (dir / "script.txt").string() + "' --data-dir '" + dataDir.string() + "' " +
                      args + " > '" + (dir / "out.txt").string() + "' 2> '" +
                      (dir / "err.txt").string() + "'";
    ScriptRun run;
    int raw = std::system(cmd.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream out(dir / "out.txt");
    for (std::string line; std::getline(out, line);) {
        if (!line.empty() && line.front() == '{') run.snapshots.push_back(nlohmann::json::parse(line));
    }
    std::stringstream err;
    err << std::ifstream(dir / "err.txt").rdbuf();
    run.err = err.str();
    std::filesystem::remove_all(dir);
    return run;
}

// The object of a snapshot with this name (the first in draw order), or null.
inline const nlohmann::json* object(const nlohmann::json& snap, const std::string& name) {
    for (const auto& o : snap["objects"]) {
        if (o["name"] == name) return &o;
    }
    return nullptr;
}

inline const nlohmann::json* objectAt(const nlohmann::json& snap, const std::string& path) {
    for (const auto& o : snap["objects"]) {
        if (o["path"] == path) return &o;
    }
    return nullptr;
}

}  // namespace surati::testing
