// The names a level goes by, and the builds of its pictures spelling them as
// the game does: the pictures' (tools/make-pictures) and the page's
// (tools/make-web) keep their own spelling of the folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/Program.h"
#include "game/Levels.h"
#include "game/Words.h"
#include "platform/Pictures.h"

namespace surati::testing {
namespace {

std::string readFile(const std::filesystem::path& p) {
    std::ostringstream s;
    s << std::ifstream(p).rdbuf();
    return s.str();
}

TEST(Levels, EachIndexHasItsLabelAndPicture) {
    const struct {
        int level;
        const char* label;
        const char* picture;
    } cases[] = {
        {0, "Lv. 1", "Sprites/Teams/0"},
        {9, "Lv. 10", "Sprites/Teams/9"},
        {29, "Lv. 30", "Sprites/Teams/29"},
        {kLevelCount - 1, "Lv. 415", "Sprites/Teams/414"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(levelLabel(c.level), c.label);
        EXPECT_EQ(levelPicture(c.level), c.picture);
    }
}

TEST(Levels, ThePictureBuildWritesEveryLevelsPictureWhereTheGameLooks) {
    const platform::Pictures pictures(findAssets());
    // The hint mark comes out of the same run as the level pictures.
    if (!pictures.exists("Sprites/helpletter"))
        GTEST_SKIP() << "the pictures are not made yet (tools/setup makes them)";
    std::string missing;
    for (int i = 0; i < kLevelCount; ++i)
        if (!pictures.exists(levelPicture(i))) missing += levelPicture(i) + " ";
    EXPECT_EQ(missing, "");
}

// The page's offline copy takes the interface art at install and each level
// picture on use: 415 pictures at install would be megabytes before the
// first level.
TEST(Levels, ThePageListsEveryLevelsPictureAndCachesItOnUse) {
    const std::filesystem::path web = std::filesystem::path(SURATI_SOURCE_DIR) / "build/web";
    if (!std::filesystem::exists(web / "sw.js"))
        GTEST_SKIP() << "the page is not built (cmake --build build/wasm)";
    const nlohmann::json assets = nlohmann::json::parse(readFile(web / "assets.json"));
    std::string unlisted;
    for (int i = 0; i < kLevelCount; ++i)
        if (!assets["pictures"].contains(levelPicture(i))) unlisted += levelPicture(i) + " ";
    EXPECT_EQ(unlisted, "");

    const std::string worker = readFile(web / "sw.js");
    const std::string opening = "const SHELL = ";
    const std::size_t from = worker.find(opening);
    ASSERT_NE(from, std::string::npos);
    const std::size_t to = worker.find(";\n", from);
    const nlohmann::json shell =
        nlohmann::json::parse(worker.substr(from + opening.size(), to - from - opening.size()));
    const std::string levelPictures = "pictures/" + std::string(kLevelPictures);
    int art = 0;
    for (const auto& entry : shell) {
        const std::string url = entry.get<std::string>();
        EXPECT_FALSE(url.starts_with(levelPictures)) << url;
        art += url.starts_with("pictures/");
    }
    EXPECT_GT(art, 5) << "the interface art is cached at install";
}

}  // namespace
}  // namespace surati::testing
