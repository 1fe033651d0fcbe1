#include "commands/text_entry.h"

namespace velm {

void HandleTextKey(Editor&) {}
void HandleCentredTextKey(Editor&) {}

}  // namespace velm
