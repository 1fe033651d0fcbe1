#pragma once
// Input fields: spots where the generated program reads a value. The I command records the
// field as four ready-made snippets (Pascal, BASIC, dBASE, Prolog) that the writers copy out;
// only a String field leaves a trace in the grids, its cells marked with character 254.
#include <optional>
#include <string>
#include <string_view>

#include "editor/editor.h"
#include "editor/design.h"
#include "editor/placed_field.h"

namespace velm {

// The type's own variable name, used by the Pascal snippet always and by the others when
// NamedVariables is off: "integervar", "realvar", "Stringvar".
std::string_view DefaultVariableName(FieldType type);

// The name a field's BASIC snippet uses, so that VAL and USER.STRING$ never meet a variable
// of another type: a suffix of another type (% integer, ! or # real, $ string) is replaced by
// the field's, and a name without one gets it where the program head's DEFINT I and
// DEFSTR Q-S would give the name another type (COUNT as Integer, RATE as Real, CITY as String).
std::string BasicVariableName(FieldType type, std::string_view name);

// The four snippets of a field at (col, row); `length` counts only for a String field. An
// empty name stands for the type's own name (DefaultVariableName), so every snippet names a
// variable.
// The BASIC snippets take BasicVariableName. An Integer or Real field reads its entry through
// the program's number input (kBasicIntegerInputCall, kBasicRealInputCall), which asks again
// in place until the entry is a number of the field's type, and takes it with VAL. The dBASE
// and Prolog snippets give the position from 0 (row - 1, col - 1), as @ and cursor count; the
// Prolog String snippet reads with readln.
// Each snippet is at most 80 characters. The dBASE snippet is two commands joined by LF CR;
// when it would be longer than 80 the name is shortened alike in both commands, so the break
// and both commands stay whole and name the same variable. The BASIC snippets shorten the
// name the same way so that they still end in "=USER.STRING$" or "=VAL(USER.STRING$)".
// Other snippets are cut to their first 80 characters.
InputField BuildInputField(FieldType type, int col, int row, std::string_view var_name,
                           int length);

// A Ctrl-K move: every field whose first cell lies in `block` follows that cell by the
// offsets, its four snippets rebuilt there as the I command builds them (same type, length
// and name). A field whose first cell lands outside `landing` (where the move pastes no
// cell) goes with that cell. Fields are read with ReadPlacedField: records it cannot read (not
// the I command's, or off the grid) stay as they are.
void MoveInputFields(Design& design, const CellRange& block, int col_offset, int row_offset,
                     const CellRange& landing);

// An erase: every field whose first cell lies in `area` is removed, the later ones moving up
// one slot each, so the rest keep their order.
void RemoveInputFields(Design& design, const CellRange& area);

void HandleInputFieldKey(Editor& ed);  // I: AddInputField at the cursor

// Asks "Variable type (I)Integer (R)Real (S)String  --> ", then the name (unless NamedVariables
// is off) and for a String field the length (an empty entry keeps FieldLength), marks a String
// field's cells with 254 up to column 80, and appends the field. Any other key adds nothing.
// With 100 fields held it asks nothing and changes nothing: a beep and "No room for another
// input field (100 at most)." held for 2000 ms.
void AddInputField(Editor& ed, int col, int row);

}  // namespace velm
