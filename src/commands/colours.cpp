#include "commands/colours.h"

namespace velm {

void HandleColourKey(Editor&) {}
void HandleCharTableKey(Editor&) {}
void HandleCharNumberKey(Editor&) {}

}  // namespace velm
