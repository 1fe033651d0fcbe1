#include "commands/input_fields.h"

namespace velm {

void AddInputField(Editor&, int, int) {}
void HandleInputFieldKey(Editor& ed) { AddInputField(ed, ed.state.CursorCol, ed.state.CursorRow); }

}  // namespace velm
