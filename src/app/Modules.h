#pragma once

#include <string>

namespace surati {

// The program's optional parts are modules in the program's own folder,
// loaded the first time they are needed (the window, its sound). The entry
// point `symbol` of module `file`, or null after saying why in `why`.
void* moduleEntry(const char* file, const char* symbol, std::string& why);

}  // namespace surati
