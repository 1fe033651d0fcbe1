#include "commands/input_fields.h"

#include <algorithm>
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

}  // namespace

std::string_view DefaultVariableName(FieldType type) {
  switch (type) {
    case FieldType::Integer: return "integervar";
    case FieldType::Real: return "realvar";
    case FieldType::String: break;
  }
  return "Stringvar";
}

InputField BuildInputField(FieldType type, int col, int row, std::string_view var_name,
                           int length) {
  const std::string c = Digits(col), r = Digits(row), len = Digits(length);
  const std::string at = "@ " + r + "," + c;
  InputField field;
  switch (type) {
    case FieldType::Integer:
    case FieldType::Real: {
      const bool integer = type == FieldType::Integer;
      field.PascalSnippet =
          std::string(integer ? "GetIntVal(integervar," : "GetRealVal(realvar,") + c + "," + r + ");";
      field.BasicSnippet = "LOCATE " + r + "," + c + ":INPUT " + std::string(var_name);
      field.DbaseSnippet =
          DbaseSnippet(integer ? " STORE 0 TO " : " STORE 0.00 TO ", var_name, at);
      field.PrologSnippet =
          "cursor(" + r + "," + c + (integer ? "), readint(_)," : "), readreal(_),");
      break;
    }
    case FieldType::String: {
      field.PascalSnippet = "Get_String(Stringvar," + len + "," + c + "," + r + ");";
      const std::string basic_head = "X= " + r + ":Y=" + c + ":STRING.LENGTH%=" + len + ":GOSUB 50000: ";
      constexpr std::string_view basic_tail = "=USER.STRING$";
      field.BasicSnippet = basic_head +
                           std::string(NameThatFits(var_name, basic_head.size() + basic_tail.size(), 1)) +
                           std::string(basic_tail);
      field.DbaseSnippet = DbaseSnippet("STORE SPACE(" + len + ") TO ", var_name, at);
      field.PrologSnippet = "cursor(" + r + "," + c + "), Readln(_),";
      break;
    }
  }
  field.PascalSnippet = CutText(field.PascalSnippet);
  field.BasicSnippet = CutText(field.BasicSnippet);
  field.DbaseSnippet = CutText(field.DbaseSnippet);
  field.PrologSnippet = CutText(field.PrologSnippet);
  return field;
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
  EditorState& st = ed.state;
  Console& con = ed.console;
  // Shown in the colours in force: CurFore on CurBack after a number was typed, since the
  // length entry ends by redrawing the StatusLine.
  con.GotoXY(col, row);
  const int last_col = std::min(col + length - 1, kGridColumns);
  for (int c = col; c <= last_col; ++c) {
    con.WriteChar(kFieldMark);
    ed.design.CharGrid.Set(c, row, kFieldMark);
    ed.design.ForeGrid.Set(c, row, static_cast<std::uint8_t>(st.CurFore & 0xFF));
    ed.design.BackGrid.Set(c, row, static_cast<std::uint8_t>(st.CurBack & 0xFF));
    GrowUsedArea(ed.design.Used, c, row);
  }
  con.GotoXY(col, row);
}

}  // namespace

void AddInputField(Editor& ed, int col, int row) {
  Design& d = ed.design;
  Console& con = ed.console;
  if (d.InputFieldCount >= kTableSlots) {
    ShowWarning(ed, kFullMessage);
    ShowStatusLine(ed);
    return;
  }
  ClearMessageLine(ed);
  con.Write("Variable type (I)Integer (R)Real (S)String  --> ");
  std::uint8_t key = con.ReadKey();
  if (key >= 'a' && key <= 'z') key = static_cast<std::uint8_t>(key - 'a' + 'A');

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
