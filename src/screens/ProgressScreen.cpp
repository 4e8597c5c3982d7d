/*
 * Shows the player's progress as a code, takes a code that is typed, pasted or brought by a link,
 * and pages through the pictures of solved levels. The screen is up while it rests at x = 0;
 * Entry, Confirm and Large are layers over it, and the back key and the spoken text follow the
 * topmost one shown. A code goes from entry_ through readProgressCode() into pending_, and is
 * imported only by ConfirmImport(). A linked code and a pending reopening wait in members until
 * update() finds gc set.
 */
#include "screens/ProgressScreen.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <variant>

#include "game/GameController.h"
#include "game/Levels.h"
#include "game/Words.h"
#include "platform/Strings.h"
#include "screens/MainMenu.h"

namespace surati {

namespace {
constexpr float kOff = platform::kOffScreen;
constexpr float kSlide = 0.25f;
constexpr float kBarWidth = 900.f;
constexpr float kSwipe = 120.f;  // canvas units across: a swipe, not a tap

// A missing key and a value of another type both read as 0, since get_if gives null for any
// alternative but int.
int intIn(const Progress& p, const char* key) {
    auto it = p.find(key);
    const int* v = it == p.end() ? nullptr : std::get_if<int>(&it->second);
    return v ? *v : 0;
}

// The code as the player reads it: its groups apart, so it wraps between them.
std::string spaced(const std::string& code) {
    std::string out = code;
    std::replace(out.begin(), out.end(), '-', ' ');
    return out;
}
}  // namespace

// By the words of readProgressCode's reasons; ProgressScreenTest holds each
// kind of refusal to its line.
std::string codeRefusalLine(std::string_view why) {
    // The first match wins, so the order counts: a reason holding both "check" and "version" gets
    // the "check" line. A reason that matches nothing falls through to the last line, so rewording
    // one in readProgressCode changes the line shown without any error here.
    if (why.find("too long") != std::string_view::npos) return "კოდი ზედმეტად გრძელია";
    if (why.find("too short") != std::string_view::npos) return "კოდი ზედმეტად მოკლეა";
    if (why.starts_with("'")) return "კოდში უცხო სიმბოლოა";
    if (why.find("check") != std::string_view::npos)
        return "კოდი არასწორია: ასო შეცდომითაა ან აკლია";
    if (why.find("version") != std::string_view::npos) return "კოდი თამაშის სხვა ვერსიისაა";
    return "კოდის მონაცემები თამაშს არ ერგება";
}

std::string progressLine(const Progress& progress) {
    // The number may come from an entered code, so it is clamped to a level index first: with 100
    // levels, 250 would be labelled as index 99.
    return levelLabel(std::clamp(intIn(progress, keys::NumberQ), 0, kLevelCount - 1)) + ", " +
           std::to_string(intIn(progress, keys::Almaz)) + " ალმასი";
}

void ProgressScreen::start() {
    gc = engine().scene().findComponent<GameController>();
}

void ProgressScreen::update() {
    // A slide of duration 0 applies at once, so open() already holds when a linked code is handled
    // just below, and openLinked() does not refresh a second time.
    if (reopenPending_ && gc) {
        reopenPending_ = false;
        refresh();
        engine().tweens().worldX(Screen, 0.f, 0.f);
        say(reopen_);
    }
    // The exchange empties linked_ before openLinked() runs, so a code is opened once; while gc is
    // unset it stays and waits.
    if (linked_ && gc) openLinked(*std::exchange(linked_, std::nullopt));
    swipe();
    if (!open() || !engine().input().backHeld) return;
    // The back key is this screen's while it is up: the menu does not see it.
    engine().input().backHeld = false;
    // Confirm is tested before Entry because ReadCode() shows it without hiding Entry. Each pass
    // closes one layer, and the screen itself goes last.
    if (Large.shown())
        ExitLarge();
    else if (Confirm.shown())
        CancelImport();
    else if (Entry.shown())
        ExitEntry();
    else
        ExitProgress();
}

// A swipe across the pictures turns their page, as the arrows do.
void ProgressScreen::swipe() {
    const platform::Input& input = engine().input();
    // Entry stays shown beneath Confirm, so testing Entry covers both. Dropping swipeFrom_ keeps a
    // press made before a layer came up from turning the page after it closes.
    if (!open() || Large.shown() || Entry.shown()) {
        swipeFrom_.reset();
        return;
    }
    const auto inPictures = [](platform::Vec2 p) { return p.y > -110.f && p.y < 490.f; };
    if (input.pressed && inPictures(input.pressPosition)) swipeFrom_ = input.pressPosition.x;
    if (!input.released || !swipeFrom_) return;
    // The start is cleared on release whatever the distance. A press at x = 300 released at 150
    // gives -150, past -120, and turns the page on; released at 200 it gives -100 and does
    // nothing. An arrow that is hidden means there is no page that way.
    const float dx = input.releasePosition.x - *std::exchange(swipeFrom_, std::nullopt);
    if (dx <= -kSwipe && SolvedOn.shown())
        SolvedPageOn();
    else if (dx >= kSwipe && SolvedBack.shown())
        SolvedPageBack();
}

void ProgressScreen::click() {
    if (gc) gc->PlayEffect(gc->Click);
}

bool ProgressScreen::open() const {
    // The comparison is exact, so a screen still sliding in or out does not count as open and
    // takes no swipes or typing.
    return Screen && Screen.worldPosition().x == 0.f;
}

bool ProgressScreen::entryOpen() const {
    return open() && Entry.shown() && !Confirm.shown();
}

void ProgressScreen::say(std::string_view line) {
    Notice.setText(line);
}

void ProgressScreen::refresh() {
    // The game screen's background: quiet enough to read a code on.
    engine().setPicture(Screen, kGameBackground);
    platform::Prefs& prefs = engine().prefs();
    const int level = gc ? gc->storedLevel() : 0;
    LevelText.setText(levelLabel(level));
    // With half of the levels solved the fill is 450 of the 900 units wide. At level 0 it would
    // have no width, so it is hidden instead.
    LevelBarFill.setSize(
        {kBarWidth * static_cast<float>(level) / kLevelCount, LevelBarFill.size().y});
    LevelBarFill.setShown(level > 0);
    CodeText.setText(spaced(progressCode(storedProgress(prefs))));

    platform::Device& device = engine().device();
    const bool share = device.canShare();
    ShareButton.setShown(share);
    // Two buttons or three, across the row.
    const float w = share ? 300.f : 420.f;
    const float step = share ? 320.f : 450.f;
    // Three buttons 300 wide go to -320, 0 and 320, with 20 between them; two buttons 420 wide go
    // to -225 and 225, with 30 between them.
    const float first = share ? -step : -step / 2.f;
    std::vector<platform::Node> row = {CopyButton};
    if (share) row.push_back(ShareButton);
    row.push_back(EnterButton);
    for (std::size_t i = 0; i < row.size(); ++i) {
        row[i].setLocalPosition({first + step * static_cast<float>(i), row[i].localPosition().y});
        row[i].setSize({w, row[i].size().y});
        if (platform::Node l = row[i].child("Label")) l.setSize({w - 24.f, l.size().y});
    }

    const std::optional<bool> kept = device.storageKept();
    StorageText.setShown(kept.has_value());
    if (kept)
        StorageText.setText(*kept ? "ბრაუზერი პროგრესს მუდმივად ინახავს"
                                  : "ბრაუზერმა შეიძლება პროგრესი წაშალოს: შეინახე კოდი");
    InstallButton.setShown(device.canInstall());
    RestoreButton.setShown(!prefs.getString(kProgressKeptAside).empty());

    // The last page that has a picture: at 6 a page, 13 solved levels give 12 / 6 = 2, the third
    // page. With none solved the outer max keeps it at 0.
    page_ = std::clamp(page_, 0, std::max(0, (level - 1) / kSolvedShown));
    showSolvedPage();
}

void ProgressScreen::showSolvedPage() {
    const int solved = gc ? gc->storedLevel() : 0;
    // Rounds up: at 6 a page, 13 solved levels give 18 / 6 = 3 pages. None solved still counts as
    // one page.
    const int pages = std::max(1, (solved + kSolvedShown - 1) / kSolvedShown);
    const auto& words = wordList();
    for (int i = 0; i < kSolvedShown; ++i) {
        const int level = page_ * kSolvedShown + i;
        platform::Node thumb = Solved[static_cast<std::size_t>(i)];
        thumb.setShown(level < solved);
        // Solved levels are 0 to solved - 1, so a slot past them is hidden and its word is never
        // looked up.
        if (level >= solved) continue;
        engine().setPicture(thumb.child("Picture"), levelPicture(level));
        thumb.child("Word").setText(platform::toUpper(words[static_cast<std::size_t>(level)]));
    }
    SolvedEmpty.setShown(solved == 0);
    SolvedPage.setShown(pages > 1);
    SolvedPage.setText(std::to_string(page_ + 1) + " / " + std::to_string(pages));
    SolvedBack.setShown(page_ > 0);
    SolvedOn.setShown(page_ + 1 < pages);
}

void ProgressScreen::OpenProgress() {
    click();
    // ExitProgress() leaves the notice and the layers as they were, so they are cleared here
    // before the screen slides in.
    say("");
    Entry.hide();
    Confirm.hide();
    Large.hide();
    // The latest pictures first: the page the player reached.
    const int solved = gc ? gc->storedLevel() : 0;
    page_ = std::max(0, (solved - 1) / kSolvedShown);
    refresh();
    engine().tweens().worldX(Screen, 0.f, kSlide);
}

void ProgressScreen::ExitProgress() {
    click();
    // With pending_ empty, a later ConfirmImport() does nothing.
    pending_.reset();
    engine().tweens().localX(Screen, kOff, kSlide);
}

void ProgressScreen::CopyCode() {
    click();
    // Built afresh from the prefs with its dashes, not taken from the spaced text on the screen.
    engine().device().copyText(progressCode(storedProgress(engine().prefs())));
    say("კოდი დაკოპირდა");
}

void ProgressScreen::ShareCode() {
    click();
    if (engine().device().canShare())
        engine().device().share(progressCode(storedProgress(engine().prefs())));
}

void ProgressScreen::InstallGame() {
    click();
    if (engine().device().canInstall()) engine().device().install();
}

void ProgressScreen::EnterCode() {
    click();
    entry_.clear();
    EntryNotice.setText("");
    Entry.show();
    showEntry();
}

void ProgressScreen::ExitEntry() {
    click();
    Entry.hide();
}

void ProgressScreen::showEntry() {
    EntryText.setText(entry_.empty() ? "აკრიფე ან ჩასვი კოდი" : entry_);
    if (platform::TextElement* t = EntryText.text())
        t->color = entry_.empty() ? platform::Color::bytes(170, 180, 220)
                                  : platform::Color::bytes(255, 214, 92);
}

// Returns true when the key was used up here, which includes a character that is refused, and
// false when it is left to others.
bool ProgressScreen::typeEntry(Key key, std::string_view character) {
    if (!entryOpen()) return false;
    switch (key) {
        case Key::Backspace:
            if (!entry_.empty()) entry_.pop_back();
            break;
        case Key::Enter:
            ReadCode();
            return true;
        case Key::Letter: {
            // A code's letters and digits, as typed; anything else stays out.
            if (character.size() != 1) return true;
            const char c = character[0];
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return true;
            // At the bound a further character is dropped, but the key still counts as taken and
            // the old refusal is still cleared.
            if (entry_.size() < kEntryMost) entry_ += static_cast<char>(std::toupper(c));
            break;
        }
        default:
            return false;  // Tab and Space move and press, as everywhere
    }
    EntryNotice.setText("");
    showEntry();
    return true;
}

void ProgressScreen::pasteEntry(std::string_view text) {
    // The joined copy is needed: setEntry() clears entry_ before it reads its argument, so a view
    // into entry_ itself would be lost.
    setEntry(entry_ + std::string(text));
}

void ProgressScreen::setEntry(std::string_view text) {
    // Held as given, whole characters to the entry's bound, so a refusal can
    // say what was wrong.
    entry_.clear();
    for (const std::string& c : platform::splitLetters(text)) {
        // The bound counts bytes, and the first character that does not fit ends the entry: with
        // one byte left, a three-byte Georgian letter is left out along with everything after it.
        if (entry_.size() + c.size() > kEntryMost) break;
        if (c == "\n" || c == "\r" || c == "\t")
            entry_ += ' ';
        else
            entry_ += c.size() == 1 ? std::string(1, static_cast<char>(std::toupper(
                                                         static_cast<unsigned char>(c[0]))))
                                    : c;
    }
    EntryNotice.setText("");
    showEntry();
}

// The text is copied because it is used after this call returns. A second code that comes before
// the update replaces the first.
void ProgressScreen::openCode(std::string_view code) {
    // Read in the next update: the link may come before the game has started.
    linked_ = std::string(code.substr(0, kEntryMost + 1));
}

void ProgressScreen::openLinked(const std::string& code) {
    if (!open()) {
        refresh();
        engine().tweens().worldX(Screen, 0.f, 0.f);
    }
    Large.hide();
    Confirm.hide();
    Entry.show();
    setEntry(code);
    // An empty code just opens the entry, without a refusal for something the player has not typed
    // yet.
    if (!code.empty()) ReadCode();
}

void ProgressScreen::ReadCode() {
    auto read = readProgressCode(entry_);
    // A string in the result is the reason for a refusal. Refusing also drops a code read earlier,
    // so that one can no longer be imported.
    if (const std::string* why = std::get_if<std::string>(&read)) {
        pending_.reset();
        EntryNotice.setText(codeRefusalLine(*why));
        return;
    }
    click();
    pending_ = std::get<Progress>(read);
    ConfirmText.setText("კოდში: " + progressLine(*pending_) +
                        "\nახლა: " + progressLine(storedProgress(engine().prefs())) +
                        "\nახლანდელი ცალკე შეინახება");
    Confirm.show();
}

void ProgressScreen::ConfirmImport() {
    // pending_ is emptied below, so a second press imports nothing.
    if (!pending_) return;
    click();
    importProgress(engine().prefs(), *pending_);
    pending_.reset();
    restart_ = true;
    // The line update() says once reopenPending_ brings the screen back.
    reopen_ = "პროგრესი ჩაიტვირთა";
}

void ProgressScreen::CancelImport() {
    click();
    pending_.reset();
    Confirm.hide();
}

void ProgressScreen::RestoreProgress() {
    click();
    // A non-empty result means the restore failed. The button is then hidden until refresh()
    // decides again from what is kept aside.
    if (!restoreProgress(engine().prefs()).empty()) {
        say("წინა პროგრესი ვერ დაბრუნდა");
        RestoreButton.hide();
        return;
    }
    restart_ = true;
    reopen_ = "წინა პროგრესი დაბრუნდა";
}

void ProgressScreen::SolvedPageBack() {
    click();
    page_ = std::max(0, page_ - 1);
    showSolvedPage();
}

void ProgressScreen::SolvedPageOn() {
    click();
    // May step past the last page; refresh() clamps page_ before the pictures are drawn.
    ++page_;
    refresh();
}

void ProgressScreen::ShowSolved(int slot) {
    const int level = page_ * kSolvedShown + slot;
    // gc is tested first because the last condition reads through it. At 6 a page, slot 1 of page_
    // 2 is level 13, which opens only if at least 14 levels are solved.
    if (!gc || slot < 0 || slot >= kSolvedShown || level >= gc->storedLevel()) return;
    click();
    engine().setPicture(LargePicture, levelPicture(level));
    LargeWord.setText(platform::toUpper(wordList()[static_cast<std::size_t>(level)]));
    Large.show();
}

void ProgressScreen::ExitLarge() {
    click();
    Large.hide();
}

std::string ProgressScreen::spoken(bool withControl) const {
    if (Large.shown()) return LargeWord.getText();
    if (Confirm.shown()) {
        std::string text = ConfirmText.getText();
        // Line breaks become sentence ends for speech. The replacement holds no line break itself,
        // so the loop ends.
        for (std::size_t at; (at = text.find('\n')) != std::string::npos;)
            text.replace(at, 1, ". ");
        return "პროგრესის ჩანაცვლება? " + text;
    }
    std::string said;
    if (Entry.shown()) {
        said = "კოდის შეყვანა";
        if (!entry_.empty()) said += ". " + entry_;
        if (!EntryNotice.getText().empty()) said += ". " + EntryNotice.getText();
        return said;
    }
    said = "პროგრესი. " + LevelText.getText() + ", " + std::to_string(kLevelCount) + "-დან";
    // Said as the screen comes up, not again before each control.
    if (StorageText.shown() && !withControl) said += ". " + StorageText.getText();
    if (!Notice.getText().empty()) said += ". " + Notice.getText();
    return said;
}

}  // namespace surati
