#pragma once

#include "platform/Engine.h"

namespace surati {

// Builds the whole scene in code: the entry object whose template holds the
// game (screens, board, panels and the components), and the sound source.
// Every object the game looks up by name, tag or path is made here.
void buildScene(platform::Engine& engine);

}  // namespace surati
