#pragma once
// Boxes, fills and erases over a rectangle of the screen (B, F, D completed with Enter) and
// the erase of the whole design (E).
#include "editor/console.h"

namespace velm {

void HandleBoxKey(Editor& ed);        // B
void HandleFillKey(Editor& ed);       // F
void HandleAreaEraseKey(Editor& ed);  // D
void HandleEnterKey(Editor& ed);      // Enter: completes what is pending
void HandleEraseAllKey(Editor& ed);   // E

}  // namespace velm
