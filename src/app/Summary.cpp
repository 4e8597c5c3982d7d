/*
 * Formats the current level as plain text, read from the labels on screen and the controller's own
 * lists, or gives one fixed line when there is no controller yet.
 */
#include "app/Summary.h"

#include <sstream>

#include "app/Program.h"
#include "game/GameController.h"

namespace surati {

std::string describeLevel(Program& program) {
    GameController* gc = program.game();
    if (!gc) return "the game has not started\n";
    std::ostringstream out;
    out << gc->NumberQ.getText() << "   diamonds: " << gc->ScoreText.getText()
        << "   openings: " << gc->clickVandak << '\n';
    out << "tiles:";
    for (const Node& tile : gc->Klavyaturan) out << ' ' << tile.child("Text").getText();
    out << "\nslots: " << gc->CurrSymbols.size() << " empty\n";
    out << "answer (tiles";
    for (int t : GameController::tar) out << ' ' << t;
    out << "): ";
    // The numbers in tar are positions in Klavyaturan, so each must be a valid index. With tiles A
    // B C and tar 2 0, the line reads "answer (tiles 2 0): CA".
    for (int t : GameController::tar)
        out << gc->Klavyaturan[static_cast<std::size_t>(t)].child("Text").getText();
    out << '\n';
    return out.str();
}

}  // namespace surati
