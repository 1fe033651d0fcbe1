#include "commands/rectangles.h"

namespace velm {

void HandleBoxKey(Editor&) {}
void HandleFillKey(Editor&) {}
void HandleAreaEraseKey(Editor&) {}
void HandleEnterKey(Editor&) {}
void HandleEraseAllKey(Editor&) {}

}  // namespace velm
