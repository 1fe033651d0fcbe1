#pragma once
// Typed text placed at the cursor: T reads a line, Ctrl-T keeps it centred as it grows.
#include "editor/console.h"

namespace velm {

void HandleTextKey(Editor& ed);          // T
void HandleCentredTextKey(Editor& ed);   // Ctrl-T

}  // namespace velm
