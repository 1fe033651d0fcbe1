#include "commands/input_fields.h"

#include <algorithm>
#include <optional>
#include <string>

namespace velm {

namespace {

constexpr std::uint8_t kFieldMark = 254;
constexpr std::string_view kDbaseBreak = "\n\r";  // LF CR between the two dBASE commands
constexpr std::string_view kFullMessage = "No room for another input field (100 at most).";

std::string Digits(int value) { return std::to_string(value); }

// The name cut so that `fixed` characters and `uses` copies of it fit in 80.
std::string_view NameThatFits(std::string_view name, std::size_t fixed, std::size_t uses) {
  const std::size_t room = fixed >= kMaxText ? 0 : (kMaxText - fixed) / uses;
  return name.substr(0, std::min(name.size(), room));
}

std::string DbaseSnippet(std::string_view store_head, std::string_view var_name,
                         std::string_view get_head) {
  constexpr std::string_view get = " GET ";
  const std::size_t fixed = store_head.size() + kDbaseBreak.size() + get_head.size() + get.size();
  const std::string_view name = NameThatFits(var_name, fixed, 2);
  std::string snippet(store_head);
  snippet += name;
  snippet += kDbaseBreak;
  snippet += get_head;
  snippet += get;
  snippet += name;
  return snippet;
}

// The type BASICA gives a name without a suffix under the program head's DEFINT I and
// DEFSTR Q-S: integer, string or (any other first letter) single precision.
FieldType BasicDefaultType(std::string_view name) {
  const char first = static_cast<char>(name.empty() ? 0 : (name[0] & ~0x20));
  if (first == 'I') return FieldType::Integer;
  if (first >= 'Q' && first <= 'S') return FieldType::String;
  return FieldType::Real;
}

bool IsBasicSuffix(char c) { return std::string_view("%!#$").find(c) != std::string_view::npos; }

// Whether a name's suffix gives it the field's type (a Real field takes ! and #).
bool SuffixFits(FieldType type, char suffix) {
  switch (type) {
    case FieldType::Integer: return suffix == '%';
    case FieldType::Real: return suffix == '!' || suffix == '#';
    case FieldType::String: break;
  }
  return suffix == '$';
}

std::string_view TypeSuffix(FieldType type) {
  switch (type) {
    case FieldType::Integer: return "%";
    case FieldType::Real: return "!";
    case FieldType::String: break;
  }
  return "$";
}

// The name without a suffix that gives it another type than the field's.
std::string_view BasicBaseName(FieldType type, std::string_view name) {
  if (!name.empty() && IsBasicSuffix(name.back()) && !SuffixFits(type, name.back()))
    name.remove_suffix(1);
  return name;
}

// The suffix BASIC needs after the base name for the field's type; empty when it has it.
std::string_view BasicTypeSuffix(FieldType type, std::string_view base) {
  if (!base.empty() && IsBasicSuffix(base.back())) return {};
  if (BasicDefaultType(base) == type) return {};
  return TypeSuffix(type);
}

// The BASIC name cut so that `fixed` characters and it fit in 80, its suffix kept: the name's
// own (one of the field's type) as well as one added.
std::string BasicNameThatFits(FieldType type, std::string_view name, std::size_t fixed) {
  std::string_view base = BasicBaseName(type, name);
  std::string_view suffix = BasicTypeSuffix(type, base);
  if (suffix.empty() && !base.empty() && IsBasicSuffix(base.back())) {
    suffix = base.substr(base.size() - 1);
    base.remove_suffix(1);
  }
  return std::string(NameThatFits(base, fixed + suffix.size(), 1)) + std::string(suffix);
}

}  // namespace

std::string BasicVariableName(FieldType type, std::string_view name) {
  return BasicNameThatFits(type, name, 0);
}

std::string_view DefaultVariableName(FieldType type) {
  switch (type) {
    case FieldType::Integer: return "integervar";
    case FieldType::Real: return "realvar";
    case FieldType::String: break;
  }
  return "Stringvar";
}

InputField BuildInputField(FieldType type, int col, int row, std::string_view typed_name,
                           int length) {
  // A field needs a variable: with no name typed it takes the type's own.
  const std::string_view var_name = typed_name.empty() ? DefaultVariableName(type) : typed_name;
  const std::string c = Digits(col), r = Digits(row), len = Digits(length);
  // dBASE and Turbo Prolog count rows and columns from 0.
  const std::string at0 = Digits(row - 1) + "," + Digits(col - 1);
  const std::string at = "@ " + at0;
  InputField field;
  switch (type) {
    case FieldType::Integer:
    case FieldType::Real: {
      const bool integer = type == FieldType::Integer;
      field.PascalSnippet =
          std::string(integer ? "GetIntVal(integervar," : "GetRealVal(realvar,") + c + "," + r + ");";
      const std::string basic_head = "X= " + r + ":Y=" + c + ":" +
                                     std::string(integer ? kBasicIntegerInputCall : kBasicRealInputCall) +
                                     ": ";
      constexpr std::string_view basic_tail = "=VAL(USER.STRING$)";
      field.BasicSnippet = basic_head +
                           BasicNameThatFits(type, var_name, basic_head.size() + basic_tail.size()) +
                           std::string(basic_tail);
      field.DbaseSnippet =
          DbaseSnippet(integer ? " STORE 0 TO " : " STORE 0.00 TO ", var_name, at);
      field.PrologSnippet =
          "cursor(" + at0 + (integer ? "), readint(_)," : "), readreal(_),");
      break;
    }
    case FieldType::String: {
      field.PascalSnippet = "Get_String(Stringvar," + len + "," + c + "," + r + ");";
      const std::string basic_head = "X= " + r + ":Y=" + c + ":STRING.LENGTH%=" + len + ":GOSUB 50000: ";
      constexpr std::string_view basic_tail = "=USER.STRING$";
      field.BasicSnippet = basic_head +
                           BasicNameThatFits(type, var_name, basic_head.size() + basic_tail.size()) +
                           std::string(basic_tail);
      field.DbaseSnippet = DbaseSnippet("STORE SPACE(" + len + ") TO ", var_name, at);
      field.PrologSnippet = "cursor(" + at0 + "), readln(_),";
      break;
    }
  }
  field.PascalSnippet = CutText(field.PascalSnippet);
  field.BasicSnippet = CutText(field.BasicSnippet);
  field.DbaseSnippet = CutText(field.DbaseSnippet);
  field.PrologSnippet = CutText(field.PrologSnippet);
  return field;
}

namespace {

// The variable a BASIC snippet assigns, as the I command writes it: after the call and before
// the assignment of the value, or after an older snippet's INPUT.
std::string_view BasicName(std::string_view snippet) {
  constexpr std::string_view kTails[] = {"=VAL(USER.STRING$)", "=USER.STRING$"};
  for (const std::string_view tail : kTails) {
    const std::size_t from = snippet.rfind(": ");
    if (snippet.size() >= tail.size() && snippet.substr(snippet.size() - tail.size()) == tail &&
        from != std::string_view::npos && from + 2 <= snippet.size() - tail.size())
      return snippet.substr(from + 2, snippet.size() - tail.size() - from - 2);
  }
  for (const std::string_view input : {std::string_view("INPUT; "), std::string_view("INPUT ")}) {
    const std::size_t at = snippet.rfind(input);
    if (at != std::string_view::npos) return snippet.substr(at + input.size());
  }
  return {};
}

// The name typed at I, as far as the snippets keep it: the dBASE one, or the BASIC one where
// a long name was cut shorter in dBASE (the BASIC name is that name's start, with the type's
// suffix added).
std::string TypedName(const PlacedField& placed, std::string_view basic) {
  if (!basic.empty() && IsBasicSuffix(basic.back())) basic.remove_suffix(1);
  if (basic.size() > placed.name.size() && basic.substr(0, placed.name.size()) == placed.name)
    return std::string(basic);
  return placed.name;
}

bool Inside(const CellRange& area, int col, int row) {
  return col >= area.first_col && col <= area.last_col && row >= area.first_row &&
         row <= area.last_row;
}

// Drops slot `slot`: the later fields move up one slot each.
void DropField(Design& d, int slot) {
  const int held = InputFieldsInUse(d);
  for (int later = slot; later < held; ++later)
    d.InputFields.Set(later, d.InputFields.Get(later + 1));
  d.InputFieldCount = static_cast<std::int16_t>(held - 1);
}

// The field of `slot` when ReadPlacedField reads it, with its first cell in `area`.
std::optional<PlacedField> FieldIn(const Design& d, int slot, const CellRange& area) {
  std::optional<PlacedField> placed = ReadPlacedField(d.InputFields.Get(slot));
  if (!placed || !Inside(area, placed->col, placed->row)) return std::nullopt;
  return placed;
}

}  // namespace

void MoveInputFields(Design& d, const CellRange& block, int col_offset, int row_offset,
                     const CellRange& landing) {
  for (int slot = InputFieldsInUse(d); slot >= 1; --slot) {
    const std::optional<PlacedField> placed = FieldIn(d, slot, block);
    if (!placed) continue;
    const int col = placed->col + col_offset, row = placed->row + row_offset;
    if (!Inside(landing, col, row)) {
      DropField(d, slot);
      continue;
    }
    const std::string name = TypedName(*placed, BasicName(d.InputFields.Get(slot).BasicSnippet));
    d.InputFields.Set(slot, BuildInputField(placed->type, col, row, name, placed->stated_length));
  }
}

void RemoveInputFields(Design& d, const CellRange& area) {
  for (int slot = InputFieldsInUse(d); slot >= 1; --slot)
    if (FieldIn(d, slot, area)) DropField(d, slot);
}

void HandleInputFieldKey(Editor& ed) { AddInputField(ed, ed.state.CursorCol, ed.state.CursorRow); }

namespace {

// The name typed after `prompt`, or the type's own name while NamedVariables is off.
std::string ReadVariableName(Editor& ed, FieldType type, std::string_view prompt) {
  if (!ed.state.NamedVariables) return std::string(DefaultVariableName(type));
  ed.console.Write(prompt);
  return ed.console.Readln(kMaxText);
}

void AppendField(Editor& ed, const InputField& field) {
  Design& d = ed.design;
  ++d.InputFieldCount;
  d.InputFields.Set(d.InputFieldCount, field);
}

// Character 254 in the cells of a String field, as far as the row has cells.
void MarkStringField(Editor& ed, int col, int row, int length) {
  Design& d = ed.design;
  Console& con = ed.console;
  // Shown in the colours in force: CurFore on CurBack after a number was typed, since the
  // length entry ends by redrawing the StatusLine.
  con.GotoXY(col, row);
  const int last_col = std::min(col + length - 1, kGridColumns);
  for (int c = col; c <= last_col; ++c) {
    con.WriteChar(kFieldMark);
    StoreCell(d, c, row, kFieldMark, d.CurFore, d.CurBack);
  }
  con.GotoXY(col, row);
}

}  // namespace

void AddInputField(Editor& ed, int col, int row) {
  Design& d = ed.design;
  Console& con = ed.console;
  if (RefuseWhenTableFull(ed, d.InputFieldCount, kFullMessage)) return;
  ClearMessageLine(ed);
  con.Write("Variable type (I)Integer (R)Real (S)String  --> ");
  // Taken whole: the scan code of a key without a character is no answer, nor a command
  // after the question.
  const std::uint8_t key = Upcase(con.NextKey().Char());

  if (key == 'I' || key == 'R') {
    const FieldType type = key == 'I' ? FieldType::Integer : FieldType::Real;
    d.HasInputFields = true;
    con.Write(type == FieldType::Integer ? "Integer" : "Real");
    ClearMessageLine(ed);
    const std::string name = ReadVariableName(
        ed, type, type == FieldType::Integer ? "Integer variable name --> " : "Real variable name --> ");
    AppendField(ed, BuildInputField(type, col, row, name, 0));
  } else if (key == 'S') {
    d.HasInputFields = true;
    ClearMessageLine(ed);
    const std::string name = ReadVariableName(ed, FieldType::String, "String variable name --> ");
    ClearMessageLine(ed);
    con.Write("String variable length --> ");
    ReadValue(ed, ed.state.FieldLength);
    MarkStringField(ed, col, row, ed.state.FieldLength);
    AppendField(ed, BuildInputField(FieldType::String, col, row, name, ed.state.FieldLength));
  }
  ShowStatusLine(ed);
}

}  // namespace velm
