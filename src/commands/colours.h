#pragma once
// Choosing what the editor draws with: the colours (C) and the draw character (G with its
// table, R by number).
#include "editor/console.h"

namespace velm {

void HandleColourKey(Editor& ed);      // C
void HandleCharTableKey(Editor& ed);   // G
void HandleCharNumberKey(Editor& ed);  // R

}  // namespace velm
