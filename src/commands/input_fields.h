#pragma once
// Input fields: spots where the generated program reads a value.
#include "editor/console.h"

namespace velm {

void HandleInputFieldKey(Editor& ed);  // I: AddInputField at the cursor

// Asks for the type (and name, and length) and appends the field placed at (col, row).
void AddInputField(Editor& ed, int col, int row);

}  // namespace velm
