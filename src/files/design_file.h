#pragma once
// The design file (".VSD"): the design kept from one run to the next.
#include "editor/console.h"

namespace velm {

// Writes the design to ProgramName, ".VSD" added when the name holds no dot (Save menu, F).
void SaveDesign(Editor& ed);
// Asks for a name and loads that design file (L).
void LoadDesign(Editor& ed);

}  // namespace velm
