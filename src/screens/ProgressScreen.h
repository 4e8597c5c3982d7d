#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/Typing.h"
#include "game/ProgressCode.h"
#include "platform/Scene.h"

namespace surati {

class GameController;

// The player's progress, reached from the menu: the level reached, the
// pictures solved so far (six a page, each tapped to see it large), the
// progress code with copy and share, the entry of a code from another
// device (what it holds is shown and confirmed before anything changes),
// and the progress the last code replaced, which can be brought back once.
// The back key closes what lies on top, then the screen.
class ProgressScreen : public platform::Component {
  public:
    static constexpr int kSolvedShown = 6;          // pictures a page
    static constexpr std::size_t kEntryMost = 200;  // characters the entry holds

    platform::Ref<GameController> gc;
    // Given by the scene.
    platform::Node Screen, LevelText, LevelBarFill, CodeText, CopyButton, ShareButton, EnterButton,
        StorageText, InstallButton, RestoreButton, Notice;
    std::vector<platform::Node> Solved;  // the page's thumbnails, each with "Picture" and "Word"
    platform::Node SolvedEmpty, SolvedPage, SolvedBack, SolvedOn;
    platform::Node Large, LargePicture, LargeWord;
    platform::Node Entry, EntryText, EntryNotice;
    platform::Node Confirm, ConfirmText;

    void start() override;
    void update() override;

    void OpenProgress();
    void ExitProgress();
    void CopyCode();
    void ShareCode();
    void InstallGame();
    void EnterCode();
    void ExitEntry();
    void ReadCode();
    void ConfirmImport();
    void CancelImport();
    void RestoreProgress();
    void SolvedPageBack();
    void SolvedPageOn();
    void ShowSolved(int slot);
    void ExitLarge();

    bool open() const;
    bool entryOpen() const;
    // A key while the entry is open: true when the entry took it (letters
    // and digits of a code, Backspace, Enter to read it).
    bool typeEntry(Key key, std::string_view character);
    // Pasted text goes on the end; the page's input element gives its whole text.
    void pasteEntry(std::string_view text);
    void setEntry(std::string_view text);
    const std::string& entry() const { return entry_; }
    // A link that carried a code: the screen opens on it, read as entered
    // (an empty one: the entry opens, empty).
    void openCode(std::string_view code);

    // Set once the progress was replaced: the program builds the game again
    // from the store, and the new screen opens with `reopenNotice`.
    bool restartWanted() const { return restart_; }
    const std::string& reopenNotice() const { return reopen_; }
    void reopenWith(std::string notice) { reopen_ = std::move(notice), reopenPending_ = true; }

    // What a screen reader says of it, as it stands; `withControl` when the
    // focused control is said after it.
    std::string spoken(bool withControl = false) const;

  private:
    void click();
    void refresh();
    void showSolvedPage();
    void showEntry();
    void say(std::string_view line);
    void openLinked(const std::string& code);
    void swipe();

    std::string entry_;
    std::optional<Progress> pending_;
    int page_ = 0;
    bool restart_ = false;
    std::string reopen_;
    bool reopenPending_ = false;
    std::optional<std::string> linked_;
    std::optional<float> swipeFrom_;  // where a press on the pictures began, across  // a code a
                                      // link carried, read in the next update
};

// The Georgian line a player reads for a code refused (readProgressCode's reason).
std::string codeRefusalLine(std::string_view why);
// What progress holds, in the player's words: "Lv. 12, 340 ალმასი".
std::string progressLine(const Progress& progress);

}  // namespace surati
