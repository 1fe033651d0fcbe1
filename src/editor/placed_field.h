#pragma once
// What a design's input fields are, read back from the snippets the I command wrote for them:
// type, place, length and variable name. The writers that draw a field themselves (C with
// ncurses, Python curses, a web page) work from this.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/design.h"

namespace velm {

enum class FieldType { Integer, Real, String };
// "integer", "real", "string": the type as the programs that draw their own fields name it.
std::string_view FieldTypeName(FieldType type);

struct PlacedField {
  int slot = 0;  // its slot in the design's table (DesignFields; 0 from ReadPlacedField)
  FieldType type = FieldType::String;
  int col = 1, row = 1;  // the field's first cell
  // The cells it takes: a String field's length, 8 for a number, cut to what its row holds
  // from its column (at least 1).
  int length = 1;
  int stated_length = 0;   // a String field's length as its snippet states it (0 or less, or
                           // past the row's end, too); 0 for a number field
  std::string name;        // the variable as typed (its dBASE snippet's, CP437 bytes)
  std::string identifier;  // the name made an identifier, unique among the design's fields
};

// The columns a number field takes in the programs that draw their own fields.
inline constexpr int kNumberFieldColumns = 8;

// The field as its Pascal and dBASE snippets describe it; nothing for snippets the I command
// did not write (a hand-written design file) or a place off the grid. The identifier is left
// empty.
std::optional<PlacedField> ReadPlacedField(const InputField& field);

// The name with every character that cannot stand in a C, Python or HTML name made "_", and
// a "_" before a leading digit (or for an empty name): MY-DEMO gives MY_DEMO, 2nd _2nd.
std::string IdentifierFrom(std::string_view name);

// Every readable field of the design, in its order (slots 1 to InputFieldCount), each with an
// identifier: the name with every character that cannot stand in a C, Python or HTML name
// made "_", a "_" before a leading digit (or for an empty name), a "_" after a word one of
// those languages or the generated programs keep for themselves (the C program's headers
// too: OK, EOF, KEY_UP, A_BOLD ..., and _X), and "_2", "_3" ... after a
// name an earlier field has. So every writer names a field alike.
std::vector<PlacedField> DesignFields(const Design& design);

}  // namespace velm
