#pragma once

// The game with its board reachable by taps, and the moves a player makes on it.
#include <string>
#include <vector>

#include "GameFixture.h"

namespace surati::testing {

class PlayFixture : public GameFixture {
  protected:
    // Starts at a stored level index and opens the game screen with the menu's
    // play button; what that played is forgotten.
    void startAt(int level, std::uint64_t seed = 1) {
        prefs.setInt(keys::NumberQ, level);
        startGame(seed);
        click("Play");
        seconds(0.3);
        audio.take();
    }

    Node tile(int i) { return gc().Klavyaturan[static_cast<std::size_t>(i)]; }
    Node slot(int j) { return gc().CurrSymbols[static_cast<std::size_t>(j)]; }
    int slots() { return static_cast<int>(gc().CurrSymbols.size()); }
    std::string slotLetter(int j) { return slot(j).child("Text").getText(); }
    platform::Color slotColour(int j) { return slot(j).child("Text").text()->color; }
    int tarAt(int j) { return GameController::tar[static_cast<std::size_t>(j)]; }

    void tapTile(int i) { tapAt(tile(i).worldRect().center()); }
    void tapSlot(int j) { tapAt(slot(j).worldRect().center()); }
    // Taps the tiles named by `tar`, in answer order.
    void solve() {
        for (int j = 0; j < static_cast<int>(GameController::tar.size()); ++j) tapTile(tarAt(j));
    }
    // The answer's tiles tapped last letter first: a full answer, wrong unless
    // the word reads the same both ways.
    void spellBackwards() {
        for (int j = static_cast<int>(GameController::tar.size()) - 1; j >= 0; --j)
            tapTile(tarAt(j));
    }
    std::string spelled() {
        std::string s;
        for (int j = 0; j < slots(); ++j) s += slotLetter(j);
        return s;
    }
    bool onKeyboard(int i) { return tile(i).shown() && tile(i).hitEnabled(); }
    int almaz() { return prefs.getInt(keys::Almaz); }
    int count(const std::vector<std::string>& sounds, const std::string& name) {
        int n = 0;
        for (const std::string& s : sounds) n += s == name;
        return n;
    }
};

}  // namespace surati::testing
