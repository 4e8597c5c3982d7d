// The browser's store: progress as one JSON document, written whole.
#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/DocumentPrefs.h"

using nlohmann::json;
using platform::DocumentPrefs;

namespace {

struct Storage {
    std::vector<std::string> writes;
    bool refuse = false;
    DocumentPrefs::Write writer() {
        return [this](const std::string& doc) {
            if (refuse) return false;
            writes.push_back(doc);
            return true;
        };
    }
    json last() const { return writes.empty() ? json() : json::parse(writes.back()); }
};

}  // namespace

TEST(DocumentPrefs, ReadsIntsAndStringsAndNothingElse) {
    Storage s;
    DocumentPrefs p(R"({"a": 1, "b": "x", "c": 2.5, "d": null, "w": 3.0, "e": [1], "f": 4294967296,
                        "g": -2147483648, "h": 2147483648, "i": true, "j": {"k": 1}})",
                    s.writer());
    EXPECT_FALSE(p.unreadable());
    const std::map<std::string, platform::PrefValue> want = {
        {"a", platform::PrefValue(1)},
        {"b", platform::PrefValue(std::string("x"))},
        {"g", platform::PrefValue(std::numeric_limits<int>::min())},
        {"w", platform::PrefValue(3)}};
    EXPECT_EQ(p.all(), want);
    EXPECT_TRUE(s.writes.empty()) << "reading writes nothing";
}

// The same guards as the disk store: a whole real is its int, anything else the
// store cannot hold is told, kept as stored, and set aside rather than lost.
TEST(DocumentPrefs, DamagedValuesAreToldKeptAndSetAside) {
    Storage s;
    DocumentPrefs p(R"({"NumberQ": 7.0, "Almaz": 1e30, "ClickVandak": null, "Music": "Yes"})",
                    s.writer());
    EXPECT_EQ(p.getInt("NumberQ"), 7);
    EXPECT_EQ(p.damaged("NumberQ"), "");
    EXPECT_FALSE(p.has("Almaz"));
    EXPECT_NE(p.damaged("Almaz").find("1e+30"), std::string::npos) << p.damaged("Almaz");
    EXPECT_EQ(p.damaged("ClickVandak"), "null");

    p.setInt("NumberQ", 8);  // another key's write keeps the damaged ones as stored
    EXPECT_EQ(s.last()["Almaz"], json(1e30));
    EXPECT_TRUE(s.last()["ClickVandak"].is_null());

    EXPECT_FALSE(p.wasSetAside("Almaz"));
    p.setAside("Almaz");
    EXPECT_TRUE(p.wasSetAside("Almaz"));
    EXPECT_EQ(p.damaged("Almaz"), "");
    EXPECT_FALSE(s.last().contains("Almaz"));
    EXPECT_EQ(s.last()[std::string(DocumentPrefs::kSetAside)]["Almaz"], json(1e30));
    p.setInt("ClickVandak", 5);
    EXPECT_EQ(p.damaged("ClickVandak"), "");
    EXPECT_EQ(s.last()["ClickVandak"], 5);

    // Read again, what was set aside stays apart from the progress.
    DocumentPrefs again(s.writes.back(), s.writer());
    EXPECT_FALSE(again.has(std::string(DocumentPrefs::kSetAside)));
    EXPECT_EQ(again.getInt("NumberQ"), 8);
    EXPECT_TRUE(again.wasSetAside("Almaz"))
        << "the game's rules on a damaged value hold on every start";
    EXPECT_FALSE(again.wasSetAside("NumberQ"));
    again.setInt("NumberQ", 9);
    EXPECT_EQ(s.last()[std::string(DocumentPrefs::kSetAside)]["Almaz"], json(1e30));
}

TEST(DocumentPrefs, ADocumentThatIsNoObjectIsDamagedAndReadsEmpty) {
    for (const char* text : {"{", "[]", "null", "\"x\"", "12", "{\"a\": 1,}"}) {
        Storage s;
        DocumentPrefs p(text, s.writer());
        EXPECT_TRUE(p.unreadable()) << text;
        EXPECT_TRUE(p.all().empty()) << text;
    }
    Storage s;
    DocumentPrefs none("", s.writer());
    EXPECT_FALSE(none.unreadable());
}

// Copying or writing a value nested thousands deep runs the browser's call
// stack out; the store keeps to the depth it can hold and no deeper.
TEST(DocumentPrefs, ADocumentNestedDeeperThanItsLimitIsDamaged) {
    auto nested = [](int depth) {
        return R"({"NumberQ": 4, "Deep": )" + std::string(depth, '[') + std::string(depth, ']') +
               "}";
    };
    Storage s;
    DocumentPrefs deep(nested(5000), s.writer());
    EXPECT_TRUE(deep.unreadable());
    EXPECT_TRUE(deep.all().empty());
    DocumentPrefs edge(nested(DocumentPrefs::kMaxDepth), s.writer());
    EXPECT_FALSE(edge.unreadable());
    EXPECT_EQ(edge.getInt("NumberQ"), 4);
    EXPECT_EQ(edge.damaged("Deep"), "a list");
    DocumentPrefs over(nested(DocumentPrefs::kMaxDepth + 1), s.writer());
    EXPECT_TRUE(over.unreadable());
}

TEST(DocumentPrefs, TheKeysOfOneStepLandInOneWriteAtItsOutermostEnd) {
    Storage s;
    DocumentPrefs p("", s.writer());
    {
        platform::PrefsStep step(p);
        p.setInt("NumberQ", 1);
        {
            platform::PrefsStep inner(p);
            p.setInt("Almaz", 102);
        }
        EXPECT_TRUE(s.writes.empty()) << "nothing lands before the outermost end";
        p.setString("Music", "No");
        p.remove("Nothing");
    }
    ASSERT_EQ(s.writes.size(), 1u);
    EXPECT_EQ(s.last(), json({{"Almaz", 102}, {"Music", "No"}, {"NumberQ", 1}}));
    EXPECT_TRUE(p.saved());

    // Outside a step each change lands at once; the value already held writes nothing.
    p.setInt("Almaz", 102);
    p.setString("Music", "No");
    { platform::PrefsStep idle(p); }
    EXPECT_EQ(s.writes.size(), 1u);
    p.remove("Music");
    ASSERT_EQ(s.writes.size(), 2u);
    EXPECT_EQ(s.last(), json({{"Almaz", 102}, {"NumberQ", 1}}));
    // A key that changes type is a change.
    p.setString("Almaz", "102");
    EXPECT_EQ(s.last()["Almaz"], "102");
}

TEST(DocumentPrefs, ARefusedWritePlaysOnFromMemoryAndTheNextWritesEverything) {
    Storage s;
    DocumentPrefs p(R"({"Almaz": 100})", s.writer());
    s.refuse = true;
    p.setInt("NumberQ", 1);
    EXPECT_EQ(p.getInt("NumberQ"), 1);
    EXPECT_FALSE(p.saved());
    EXPECT_TRUE(s.writes.empty());
    s.refuse = false;
    p.setInt("Almaz", 102);
    EXPECT_TRUE(p.saved());
    EXPECT_EQ(s.last(), json({{"Almaz", 102}, {"NumberQ", 1}}));
}

// Storage that answers later tells of a lost write after the step returned.
TEST(DocumentPrefs, AWriteLostAfterItWasTakenIsWrittenAgainAtTheNextStep) {
    Storage s;
    DocumentPrefs p("", s.writer());
    p.setInt("NumberQ", 2);
    ASSERT_EQ(s.writes.size(), 1u);
    p.unsaved();
    EXPECT_FALSE(p.saved());
    { platform::PrefsStep step(p); }
    ASSERT_EQ(s.writes.size(), 2u);
    EXPECT_EQ(s.last(), json({{"NumberQ", 2}}));
    EXPECT_TRUE(p.saved());
}

TEST(DocumentPrefs, TextThatIsNotUtf8IsStoredReadably) {
    Storage s;
    DocumentPrefs p("", s.writer());
    p.setString("Name", std::string("a\xff") + "b");
    ASSERT_EQ(s.writes.size(), 1u);
    DocumentPrefs again(s.writes.back(), s.writer());
    EXPECT_FALSE(again.unreadable());
    EXPECT_TRUE(again.has("Name"));
}
