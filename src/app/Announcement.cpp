#include "app/Announcement.h"

#include <cmath>

#include "answer/AllSymbolsScr.h"
#include "answer/Typing.h"
#include "app/Program.h"
#include "app/motion/Touch.h"
#include "game/GameController.h"
#include "screens/ProgressScreen.h"

namespace surati {

namespace {

// A screen or a panel is up while its middle is on the canvas (they slide
// in from the sides).
bool up(const platform::Node& n) {
    return n && n.visible() && std::abs(n.worldRect().center().x) < 270.f;
}

// The buttons that show a sign say what they do.
std::string spoken(const std::string& label) {
    if (label == "<") return "უკან";
    if (label == "+") return "ალმასების დამატება";
    if (label == "×") return "დახურვა";
    return label;
}

}  // namespace

std::string announcement(Program& program) {
    platform::Engine& engine = program.engine();
    const platform::Scene& scene = engine.scene();
    std::string said;
    // The progress screen lies over the menu and the panels.
    if (platform::Ref<ProgressScreen> progress = scene.findComponent<ProgressScreen>();
        progress && up(progress->Screen))
        said = progress->spoken(program.keyFocus().focused(engine).has_value());
    // The panels lie over everything; the victory screen over the board.
    for (const char* name :
         {"HushumMenu", "AvelacnelAlmazner", "NoInternet", "AdsNotLoaded", "ReytingPlease"}) {
        const platform::Node panel = scene.find(name);
        if (!said.empty() || !up(panel)) continue;
        said = labelOf(panel);
        for (const platform::Node& child : panel.children())
            if (child.name() == "Message" && !child.getText().empty())
                said += ". " + child.getText();
        break;
    }
    if (said.empty()) {
        const platform::Node victory = scene.find("Victory");
        const platform::Node menu = scene.find("BgMenu");
        if (up(victory)) {
            said = scene.find("VictoryTitle").getText() + " " + scene.find("VictoryText").getText();
        } else if (up(menu)) {
            said = "მთავარი მენიუ";
        } else if (GameController* gc = program.game()) {
            said = gc->NumberQ.getText();
            platform::Ref<AllSymbolsScr> letters = scene.findComponent<AllSymbolsScr>();
            if (gc->win)
                said += ". სწორია!";
            else if (letters && letters->lose)
                said += ". არასწორია";
        }
    }
    std::optional<platform::Node> focused = program.keyFocus().focused(engine);
    if (focused)
        said += ". " + spokenName(program, *focused);
    else if (scene.find("HowToPlay").visible())
        // The first level's words on how to play, while they show, until the
        // player moves the focus: a live region says them once.
        said += ". " + motion::Pointer::spoken();
    return said;
}

std::string spokenName(Program& program, const platform::Node& control) {
    const std::string label = labelOf(control);
    // A cover cell has no text: its place in the grid, counted from 1.
    const std::string name = control.name();
    if (label.empty() && name.starts_with("Kletka"))
        return "უჯრა " + std::to_string(std::stoi(name.substr(6)) + 1);
    // The menu's progress button shows a bar chart; a picture solved, its word.
    if (name == "ProgressButton") return "პროგრესი";
    if (label.empty() && name.starts_with("Solved")) return "სურათი";
    // The toggle shows its state by a picture only: both are said.
    if (GameController* gc = program.game(); gc && control == gc->SoundOn.parent())
        return gc->SoundOn.shown() ? "ხმა ჩართულია" : "ხმა გამორთულია";
    return spoken(label);
}

}  // namespace surati
