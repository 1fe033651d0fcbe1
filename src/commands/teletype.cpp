#include "commands/teletype.h"

namespace velm {

void HandleTeletypeKey(Editor&) {}
void PlayTeletypeLine(Editor&, int, int, int, int, std::string_view) {}

}  // namespace velm
