/*
 * Checks the text code that carries a player's progress: that it reads back as written, that bad
 * codes are refused with a short reason, and that an import swaps the stored progress for the
 * code's. The first tests call the coder directly, on plain maps and an in-memory store. The
 * end-to-end tests run the built program as a child process and judge it by exit status, output
 * and JSON snapshots. There a data folder outlives the single run, so the runs on one folder build
 * on each other and their order matters.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "RunScript.h"
#include "game/ProgressCode.h"
#include "platform/Prefs.h"

namespace surati::testing {
namespace {

namespace fs = std::filesystem;
using platform::PrefValue;

// A refusal is recorded as a failure without stopping the test, and the empty progress returned
// then lets the remaining cases run.
Progress read(const std::string& code) {
    auto r = readProgressCode(code);
    if (const std::string* why = std::get_if<std::string>(&r)) {
        ADD_FAILURE() << code << ": " << *why;
        return {};
    }
    return std::get<Progress>(r);
}

// Gives the reason a code was refused, or "<read>" when it was accepted, so a test can compare
// strings in both outcomes.
std::string refusal(const std::string& code) {
    auto r = readProgressCode(code);
    const std::string* why = std::get_if<std::string>(&r);
    return why ? *why : "<read>";
}

// Marks the cells from 0 up to `cells` as opened, which the store keeps as the value 0; a closed
// cell has no key here. Works on a copy of `p`.
Progress allCells(Progress p, int cells) {
    for (int i = 0; i < cells; ++i) p["Kletka" + std::to_string(i)] = 0;
    return p;
}

TEST(ProgressCode, EveryKeyOfTheGameComesBackAsItWas) {
    const Progress cases[] = {
        {},
        {{"Almaz", 100}, {"ClickVandak", 5}, {"Music", "Yes"}},
        {{"NumberQ", 1}, {"Almaz", 102}, {"ClickVandak", 4}, {"Kletka3", 0}, {"Music", "No"}},
        allCells({{"NumberQ", 414},
                  {"Almaz", INT_MAX},
                  {"ClickVandak", 0},
                  {"Rating", 1},
                  {"Music", ""}},
                 36),
        allCells({{"NumberQ", 29}, {"Almaz", 0}, {"ClickVandak", INT_MAX}, {"Rating", 0}}, 25),
    };
    const std::regex shape("[2-9A-HJ-NP-Z]{4}(-[2-9A-HJ-NP-Z]{4})*(-[2-9A-HJ-NP-Z]{1,3})?");
    for (const Progress& p : cases) {
        const std::string code = progressCode(p);
        EXPECT_TRUE(std::regex_match(code, shape)) << code;
        // The bound has to hold for the fullest case too: the last level, all 36 cells and the
        // largest balance.
        EXPECT_LE(code.size(), 60u) << code;
        EXPECT_EQ(read(code), p) << code;
    }
}

TEST(ProgressCode, ValuesTheGameCannotUseAreLeftOutAndOtherKeysAreNotCarried) {
    // NumberQ counts from 0, so 414 is level 415, the last, and 415 is one too many. A negative
    // balance, an unknown Music word and a Rating held as text go as well, which leaves
    // ClickVandak alone.
    const Progress stored = {{"NumberQ", 415},           {"Almaz", -5},   {"ClickVandak", 3},
                             {"Music", "Maybe"},         {"Rating", "x"}, {"Note", "mine"},
                             {"ProgressKeptAside", "32"}};
    EXPECT_EQ(read(progressCode(stored)), (Progress{{"ClickVandak", 3}}));
}

TEST(ProgressCode, BadCodesAreRefusedInOneLine) {
    const std::string good = progressCode(allCells({{"NumberQ", 40}, {"Almaz", 340}}, 30));
    // Every single character changed, and every two neighbours swapped.
    const std::string alphabet = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
    for (std::size_t i = 0; i < good.size(); ++i) {
        // Dashes carry nothing when a code is read, as the loose spelling below shows, so they are
        // not altered here.
        if (good[i] == '-') continue;
        for (const char c : alphabet) {
            if (c == good[i]) continue;
            std::string bad = good;
            bad[i] = c;
            EXPECT_NE(refusal(bad), "<read>") << bad;
        }
        // Swapping two equal characters would give the good code back, which is rightly read.
        if (i + 1 < good.size() && good[i + 1] != '-' && good[i + 1] != good[i]) {
            std::string bad = good;
            std::swap(bad[i], bad[i + 1]);
            EXPECT_NE(refusal(bad), "<read>") << bad;
        }
    }
    // The refusals above prove something only if the unaltered code is accepted.
    EXPECT_EQ(read(good).at("Almaz"), PrefValue(340));

    // Numbers are stored seven bits to a byte, lowest first, with the top bit set while more
    // follow: 0x9F gives 31 and 0x03 gives 3 * 128, together 415. As an index from 0 that is level
    // 416.
    const std::vector<std::uint8_t> level415 = {1, 0x9F, 0x03};
    // codeOfPayload gives a code whose check holds, so its refusals come from the version or the
    // payload. The payload's first byte tells which values follow: 1 the level index, 2 the
    // diamonds, 16 the cells. Cells take five bytes, one bit each: the 2 in the fourth byte is
    // index 3 * 8 + 1 = 25, the 26th cell, while level 1 ends at index 24.
    const struct {
        std::string code;
        // A part the message must contain, not the whole of it.
        std::string said;
    } cases[] = {
        {good.substr(0, good.size() - 1), "check does not match"},
        {good + "2", "check does not match"},
        {codeOfPayload(2, {1, 5}), "of version 2, which this game cannot read"},
        {codeOfPayload(31, {1, 5}), "of version 31"},
        {good + std::string(60, '2'), "too long"},
        {std::string(200, '-') + good, "too long"},
        {"0" + good, "'0' is not in a progress code"},
        {good + "O", "'O' is not in a progress code"},
        {"I1" + good, "'I' is not in a progress code"},
        {good + "\x1b[2J", "'\\x1b' is not in a progress code"},
        {"\xe1\x83\x90", "'\\xe1' is not in a progress code"},
        {"", "too short"},
        {"23-45", "too short"},
        {codeOfPayload(1, level415), "level 416 is past the last, 415"},
        {codeOfPayload(1, {2, 0x80, 0x80, 0x80, 0x80, 0x08}), "diamond balance 2147483648 is more"},
        // -5 as the unsigned count a careless encoder would write.
        {codeOfPayload(1, {2, 0xFB, 0xFF, 0xFF, 0xFF, 0x0F}), "diamond balance 4294967291 is more"},
        {codeOfPayload(1, {4, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), "broken"},
        // Cell 26 of level 1, whose grid is 5 x 5.
        {codeOfPayload(1, {16, 0, 0, 0, 2, 0}), "opens cell 26, which Lv. 1 does not have"},
        {codeOfPayload(1, {1}), "does not hold a whole progress"},
        {codeOfPayload(1, {1, 0x80}), "does not hold a whole progress"},
        {codeOfPayload(1, {1, 5, 7}), "does not hold a whole progress"},
        {codeOfPayload(1, {0x80}), "does not hold a whole progress"},
        {codeOfPayload(1, {16, 0, 0}), "does not hold a whole progress"},
    };
    for (const auto& c : cases) {
        const std::string said = refusal(c.code);
        // Not a text to look for: five full groups of seven bits make a number over 32 bits, and
        // any refusal will do.
        if (c.said == "broken") {
            EXPECT_NE(said, "<read>") << c.code;
            continue;
        }
        EXPECT_NE(said.find(c.said), std::string::npos) << c.code << ": " << said;
        // Messages may quote the input, so control characters and overlong codes must not break or
        // stretch the line.
        EXPECT_EQ(said.find('\n'), std::string::npos) << said;
        EXPECT_LT(said.size(), 160u) << said;
    }
    // Forged diamonds within range are a single player's own business.
    EXPECT_EQ(read(codeOfPayload(1, {2, 0xFF, 0xFF, 0xFF, 0xFF, 0x07})).at("Almaz"),
              PrefValue(INT_MAX));
    // Case, spaces and dashes are free.
    std::string loose;
    // The comma keeps both appends under the one `if`: "AB-C" becomes "a b c ".
    for (const char c : good)
        if (c != '-')
            loose += static_cast<char>(std::tolower(static_cast<unsigned char>(c))), loose += ' ';
    EXPECT_EQ(read(loose), read(good));
}

TEST(ProgressCode, AnImportReplacesTheGamesKeysAndKeepsWhatItReplaced) {
    platform::MemoryPrefs prefs;
    prefs.setInt("NumberQ", 7);
    prefs.setInt("Almaz", 55);
    prefs.setInt("Kletka4", 0);
    prefs.setString("Music", "No");
    prefs.setString("Other", "kept");
    // Taken before the import, since it is compared with the code that the import puts aside.
    const Progress before = storedProgress(prefs);
    const Progress code = {{"NumberQ", 2}, {"Almaz", 9}, {"Kletka1", 0}};
    importProgress(prefs, code);
    Progress now = storedProgress(prefs);
    EXPECT_EQ(now, code) << "Kletka4 and Music went with the old progress";
    EXPECT_EQ(prefs.getString("Other"), "kept");
    EXPECT_EQ(read(prefs.getString(kProgressKeptAside)), before);
    EXPECT_EQ(progressSummary(code), "Lv. 3, 9 diamonds");
}

// ---- The program ------------------------------------------------------------------------------

struct Ran {
    int status = -1;
    std::string out, err;
};

// Runs the program through the shell and waits for it to end, then reads its two outputs back from
// files. Without a script no runner options are added, so options such as --export-progress work
// alone. `args` reaches the shell as it stands: callers quote what needs quoting.
Ran program(const std::string& args, const std::string& script = "") {
    const fs::path dir = makeTempDir();
    // The temporary stream closes at the end of this statement, so the script is fully written
    // before the program starts.
    std::ofstream(dir / "script.txt") << script;
    const std::string cmd =
        std::string(SURATI_BINARY) + " " + args +
        (script.empty() ? "" : " --headless --script '" + (dir / "script.txt").string() + "'") +
        " > '" + (dir / "out").string() + "' 2> '" + (dir / "err").string() + "'";
    Ran r;
    const int raw = std::system(cmd.c_str());
    // -1 stands for a run that did not exit by itself, such as one ended by a signal.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::stringstream out, err;
    out << std::ifstream(dir / "out").rdbuf();
    err << std::ifstream(dir / "err").rdbuf();
    r.out = out.str();
    r.err = err.str();
    fs::remove_all(dir);
    return r;
}

// A data folder that lasts over several runs and goes with the object. Don't copy it: the first
// copy destroyed would delete the folder under the other.
struct Data {
    fs::path path = makeTempDir();
    ~Data() { fs::remove_all(path); }
    std::string arg() const { return "--data-dir '" + path.string() + "' --seed 4"; }
};

// Snapshots are the output lines that begin with a brace; other lines, such as the printed code,
// are passed over. The result is null when there was no snapshot.
nlohmann::json lastDump(const std::string& out) {
    nlohmann::json last;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] == '{') last = nlohmann::json::parse(line);
    return last;
}

std::string textOf(const nlohmann::json& snap, const std::string& name) {
    const nlohmann::json* o = object(snap, name);
    return o && o->contains("text") ? (*o)["text"]["text"].get<std::string>() : "<none>";
}

// Level 1 solved by its tiles and a cell of level 2 opened, as a player does:
// the seed gives the same tiles to a run that looked at them first.
std::string playedScript() {
    // Both runs begin with the same commands and seed, so the tiles found in the first are right
    // for the second. The first has its own folder, to leave no progress in the one under test.
    const std::string start = "frames 3\nclick Play\nwait 1\n";
    Data look;
    const nlohmann::json board = lastDump(program(look.arg(), start + "dump -\n").out);
    std::string script = start;
    for (const int t : board["game"]["tar"]) script += "tap SymbolObj" + std::to_string(t) + "\n";
    return script + "wait 2\nclick NextTeam\nwait 2\ntap Kletka6\nwait 1\nprogress-code\ndump -\n";
}

TEST(ProgressCodeEndToEnd, PlayedProgressMovesToAFreshFolderByTheCommandLineAndTheRunner) {
    Data first;
    Ran played = program(first.arg(), playedScript());
    ASSERT_EQ(played.status, 0) << played.err;
    const nlohmann::json was = lastDump(played.out);
    ASSERT_EQ(was["prefs"]["NumberQ"], 1) << was["prefs"].dump();
    std::smatch m;
    // The code's line stands among snapshots, so ^ and $ must match at line ends.
    ASSERT_TRUE(
        std::regex_search(played.out, m, std::regex("^code ([2-9A-Z-]+)$", std::regex::multiline)))
        << played.out;
    const std::string code = m[1];
    EXPECT_EQ(program(first.arg() + " --export-progress").out, code + "\n");

    // The command line, into a fresh folder.
    Data second;
    Ran imported = program(second.arg() + " --import-progress " + code);
    EXPECT_EQ(imported.status, 0) << imported.err;
    // The 100 diamonds of a new game and 2 for the solved level.
    EXPECT_EQ(imported.out, "imported Lv. 2, 102 diamonds\n");
    EXPECT_EQ(imported.err, "");
    const nlohmann::json there =
        lastDump(program(second.arg(), "frames 3\nclick Play\nwait 1\ndump -\n").out);
    EXPECT_EQ(textOf(there, "NumberQ"), "Lv. 2");
    EXPECT_EQ(textOf(there, "ScoreText"), "102");
    for (const char* key : {"NumberQ", "Almaz", "ClickVandak", "Kletka6", "Music"})
        EXPECT_EQ(there["prefs"][key], was["prefs"][key]) << key;

    // The runner, in a game under way: it starts again on the progress.
    Data third;
    // The import rebuilds the game at the menu, hence the second click on Play.
    const nlohmann::json after = lastDump(
        program(third.arg(), "frames 3\nclick Play\nwait 1\ntap Kletka2\nwait 1\nimport-progress " +
                                 code + "\nframes 3\nclick Play\nwait 1\ndump -\n")
            .out);
    EXPECT_EQ(textOf(after, "NumberQ"), "Lv. 2");
    EXPECT_EQ(after["prefs"]["Kletka6"], 0);
    EXPECT_FALSE(after["prefs"].contains("Kletka2")) << "the old level's cell went with it";
    const Progress aside = read(after["prefs"]["ProgressKeptAside"].get<std::string>());
    EXPECT_EQ(aside.at("Kletka2"), PrefValue(0)) << "what it replaced is kept";

    // Brought back once: the level 1 under way, its opened cell with it.
    Ran restored = program(
        third.arg(), "restore-progress\nframes 3\nclick Play\nwait 1\ndump -\nrestore-progress\n");
    EXPECT_EQ(restored.status, 2);
    EXPECT_NE(restored.err.find("script line 6: no progress is kept aside to bring back"),
              std::string::npos)
        << restored.err;
    const nlohmann::json back = lastDump(restored.out);
    EXPECT_EQ(textOf(back, "NumberQ"), "Lv. 1");
    EXPECT_EQ(back["prefs"]["Kletka2"], 0);
    EXPECT_FALSE(back["prefs"].contains("Kletka6"));
    EXPECT_FALSE(back["prefs"].contains("ProgressKeptAside"));
}

TEST(ProgressCodeEndToEnd, ABadCodeChangesNothingAndSaysWhyInOneLine) {
    Data data;
    ASSERT_EQ(program(data.arg(), playedScript()).status, 0);
    // The exported code serves as a fingerprint of the stored progress.
    const std::string before = program(data.arg() + " --export-progress").out;
    for (const std::string& bad :
         {std::string("2222-2222"), std::string("ABCD-0OIL"), codeOfPayload(1, {1, 0x9F, 0x03})}) {
        Ran r = program(data.arg() + " --import-progress '" + bad + "'");
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "");
        // The script is read from a file, not by the shell, so the code stands here without
        // quotes.
        Ran s = program(data.arg(), "import-progress " + bad + "\n");
        EXPECT_EQ(s.status, 2) << bad;
        EXPECT_NE(s.err.find("script line 1: "), std::string::npos) << s.err;
        // Checked after both attempts, so neither the command line nor the runner may have changed
        // the store.
        EXPECT_EQ(program(data.arg() + " --export-progress").out, before) << bad;
    }
}

}  // namespace
}  // namespace surati::testing
