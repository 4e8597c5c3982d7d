#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "answer/Typing.h"
#include "app/front/AdOverlay.h"
#include "app/front/Notice.h"
#include "platform/FrameList.h"

namespace surati {

class Program;
class ProgressScreen;
struct Options;

namespace front {

// What a front end does with what a frame asked of the device.
class Host {
  public:
    virtual ~Host() = default;
    // False while the front end cannot play sounds yet: the clips wait for it.
    virtual bool soundReady() const { return true; }
    virtual void play(const std::string& clip) = 0;
    // One of the game's own store links; the front end only opens it.
    virtual void open(const std::string& url) = 0;
    virtual void quit() = 0;
    // The player copied the progress code, shared it (as a link to the
    // game, where the front end can share) or asked to install the game.
    virtual void copy(const std::string&) {}
    virtual void share(const std::string&) {}
    virtual void install() {}
    // A frame's picture to rasterise and put on screen. A frame's picture is
    // handed over only once what the frame changed is stored.
    virtual void show(const platform::FrameList& frame) = 0;
};

// A key by the name keyboards give it: "Backspace", "Enter", "Escape" (the
// back key; also "GoBack" and "BrowserBack"), "Tab" and "Shift+Tab" (the
// keyboard focus), "Space" or " " (press the focused control), or the
// character it types. The one table of key names, for every front end and
// the runner's `key`.
struct KeyName {
    bool back = false;  // the back key; else `key` (with `character` for a letter)
    Key key = Key::Letter;
    std::string_view character;
};
std::optional<KeyName> keyNamed(std::string_view name);

// How a session's frames pass: a player's in real time, or a script's, where
// every frame is the runner's fixed one (the back key's too) and an advert
// stays on its card until the script ends it.
enum class Pace { Player, Script };

// The game as a player meets it, whatever shows it: every rule of input and of
// the frame that a window and a page share. A front end turns its events into
// canvas units and calls in; it rasterises what picture() returns, and what
// the Host is told to show, and does what else the Host is told.
class Session {
  public:
    Session(Program& program, Host& host, Pace pace = Pace::Player);

    // One frame after `seconds` of real time, then its picture, clips (each
    // once; the game's, then motion's own), links and quit handed to the host.
    // The frame is one store step: what it changed is stored, all or none,
    // before any of it is handed over, so nothing is shown, heard or
    // acknowledged that the store does not hold or has not refused.
    void frame(double seconds);
    static constexpr float kMaxStep = 0.1f;  // game time per frame, at most
    // The game time of a frame: the real time, but one frame's
    // (Program::kFrameSeconds) after the game rested or after a stall longer
    // than kMaxStep, so a motion a tap starts shows its first frame, not a
    // jump into its middle.
    float step(double seconds) const;

    // The primary pointer went down or up at a canvas point.
    void pointer(bool down, platform::Vec2 canvas);
    // A key by its name (keyNamed). True when the game takes keys of that name, so
    // the front end keeps it from the system; a Tab that took the focus past
    // the last control is not taken (a page's own focus moves on). A held
    // back key that repeats goes back once.
    bool key(std::string_view name, bool repeat = false);
    // The back key: it closes an advert on screen, else the game sees it
    // held for one frame, which runs at once.
    void back();
    // Text the player pasted, or the whole text of a page's own input
    // element: into the progress code's entry while it is open. True when
    // the entry took it.
    bool paste(std::string_view text);
    bool enter(std::string_view whole);

    // Anything that changes the picture by itself (slides, fades, sequences,
    // animations, an advert loading or on screen): frames keep coming.
    bool moving() const;
    // Input arrived since the last frame.
    bool inputWaiting() const { return input_; }

    // The frame's picture, the advert card, the keyboard focus's ring and the
    // notice that progress is not kept over the game, for a screen of
    // `unit` pixels per canvas unit whose whole is `screen`; null when it is
    // the picture already shown. Asked while a frame runs (the engine's
    // draw), the picture is the scene as that frame draws it, but it is
    // held and handed to Host::show after the frame's store step, and this
    // returns null.
    const platform::FrameList* picture(platform::FrameBuilder& builder, float unit,
                                       platform::Box screen);
    // The game screen drawn as it comes to rest, with the background Play
    // gives it, while it waits off the canvas beside the menu; empty once it
    // is in. A front end that draws it
    // once ahead, out of sight, has decoded, uploaded and fitted what the
    // first slide into the game shows, so that slide does not stall.
    platform::FrameList gameAhead(platform::FrameBuilder& builder, float unit,
                                  platform::Box screen);
    // The screen lost its picture: the next picture() returns one whatever it holds.
    void repaint() { shown_.reset(); }

    const AdOverlay& overlay() const { return overlay_; }

  private:
    // The progress screen while its code entry is open.
    ProgressScreen* codeEntry();
    KeyStep typed(Key k, std::string_view character);
    // The picture with the notice, if progress is not kept; null when it is
    // the one shown.
    const platform::FrameList* finish(platform::FrameList frame, platform::FrameBuilder& builder);

    struct Held {
        platform::FrameList frame;
        platform::FrameBuilder* builder;
    };

    // The game time of a frame that runs at once (the back key's, one a
    // second press needs first): none for a player, the runner's for a script.
    double nowFrame() const;

    Program& program_;
    Host& host_;
    Pace pace_;
    AdOverlay overlay_;
    Notice notice_;
    std::optional<platform::FrameList> shown_;
    std::optional<Held> held_;  // drawn during the running frame, not yet shown
    bool framing_ = false;      // inside frame()'s store step
    bool input_ = false;
    bool rested_ = true;  // nothing moved when the last frame ended
};

}  // namespace front

}  // namespace surati
