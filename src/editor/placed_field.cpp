/*
 * Turns the snippets stored in a design back into typed, placed and uniquely named fields.
 * DesignFields walks the table slots in order and hands each one to ReadPlacedField, which finds
 * the type, place and length in the Pascal snippet and the variable name in the dBASE snippet. A
 * slot that cannot be read is left out, so a field's position in the result can differ from its
 * slot number, which is why the slot is stored. Names are then made into identifiers and checked
 * against those already taken; the design itself is not changed.
 */
#include "editor/placed_field.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <set>

namespace velm {

namespace {

// Numbers separated by commas up to the closing ")": "12,5);" gives 12, 5.
std::optional<std::vector<int>> Numbers(std::string_view text) {
  std::vector<int> numbers;
  while (true) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars skips no blanks and takes no plus sign, so "12, 5);" is refused at the blank. A
    // minus sign is accepted, and a number too large for int ends here as well.
    if (error != std::errc()) return std::nullopt;
    numbers.push_back(value);
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    if (text.starts_with(",")) {
      text.remove_prefix(1);
      continue;
    }
    // Whatever follows ");" is ignored, while a list that stops without it gives nothing.
    if (text.starts_with(");")) return numbers;
    return std::nullopt;
  }
}

// The variable a dBASE snippet reads into: the word after its last " GET ".
std::string DbaseName(std::string_view snippet) {
  constexpr std::string_view get = " GET ";
  const std::size_t at = snippet.rfind(get);
  if (at == std::string_view::npos) return {};
  // Everything up to the snippet's end belongs to the name, trailing blanks included.
  return std::string(snippet.substr(at + get.size()));
}

// Words C, Python, JavaScript and HTML forms keep, and the names the generated programs use;
// also the names the C headers of the ncurses program (stdio, stdlib, string, locale, curses,
// form) define as macros or globals, which no struct member can be named.
constexpr std::string_view kKeptWords[] = {
    "ALL_MOUSE_EVENTS", "BUFSIZ", "COLORS", "COLOR_PAIRS", "COLS", "CURSES", "CURSES_H", "EOF",
    "ERR", "ESCDELAY", "EXIT_FAILURE", "EXIT_SUCCESS", "FALSE", "FILENAME_MAX", "FOPEN_MAX",
    "FORM_H", "FORM_IMPEXP", "LINES", "L_tmpnam", "MAX_COMMAND", "MAX_FORM_COMMAND",
    "MB_CUR_MAX", "MIN_FORM_COMMAND", "NO_JUSTIFICATION", "NULL", "OK", "RAND_MAX",
    "REPORT_MOUSE_POSITION", "TABSIZE", "TMP_MAX", "TRUE", "curscr", "errno", "false", "newscr",
    "stderr", "stdin", "stdout", "stdscr", "true", "ttytype",
    "False", "None", "True", "and", "as", "assert", "async", "auto", "await", "bool", "break",
    "case", "char", "class", "const", "continue", "curses", "def", "default", "del", "do",
    "double", "elif", "else", "enum", "except", "export", "extern", "field", "fields", "finally",
    "float", "for", "form", "from", "function", "global", "goto", "if", "import", "in", "inline",
    "int", "is", "json", "lambda", "let", "long", "main", "new", "nonlocal", "not", "or", "pass",
    "raise", "register", "restrict", "return", "short", "signed", "sizeof", "static", "struct",
    "switch", "sys", "this", "try", "typedef", "union", "unsigned", "var", "void", "volatile",
    "while", "win"};

// The beginnings of the families of names those headers define as macros (KEY_UP, A_BOLD,
// REQ_NEXT_FIELD, INT16_MAX ...), and of the names C keeps for its implementation (_X, __x).
constexpr std::string_view kKeptBeginnings[] = {
    "A_",      "ACS_",     "BUTTON",   "COLOR_",  "E_",       "GCC_",     "INT_",   "INT8_",
    "INT16_",  "INT32_",   "INT64_",   "INTMAX_", "INTPTR_",  "JUSTIFY_", "KEY_",   "LC_",
    "NCURSES_", "O_",      "PTRDIFF_", "REQ_",    "SEEK_",    "SIG_",     "SIZE_",  "TRACE_",
    "UINT_",   "UINT8_",   "UINT16_",  "UINT32_", "UINT64_",  "UINTMAX_", "UINTPTR_", "WA_",
    "WCHAR_",  "WINT_",    "__"};

bool IsKept(std::string_view identifier) {
  // The match is exact and minds the case: "class" is kept, "Class" is not.
  if (std::find(std::begin(kKeptWords), std::end(kKeptWords), identifier) != std::end(kKeptWords))
    return true;
  // This takes "_X" but neither "_x" nor a lone "_"; names such as "__x" are caught by the "__"
  // beginning below.
  if (identifier.size() > 1 && identifier[0] == '_' && std::isupper(static_cast<unsigned char>(identifier[1])))
    return true;
  return std::any_of(std::begin(kKeptBeginnings), std::end(kKeptBeginnings),
                     [&](std::string_view beginning) { return identifier.starts_with(beginning); });
}

std::string IdentifierOf(std::string_view name) {
  std::string identifier = IdentifierFrom(name);
  // The test comes after the clean-up because that can produce a kept word: "MAX-COMMAND" becomes
  // MAX_COMMAND and only then matches, giving MAX_COMMAND_.
  if (IsKept(identifier)) identifier.push_back('_');
  return identifier;
}

}  // namespace

std::string IdentifierFrom(std::string_view name) {
  std::string identifier;
  for (const char c : name) {
    // isalnum is undefined for a negative char, hence the unsigned value. The limit of 128 turns
    // accented CP437 letters into "_" whatever the locale says.
    const auto u = static_cast<unsigned char>(c);
    identifier.push_back(u < 128 && (std::isalnum(u) || c == '_') ? c : '_');
  }
  if (identifier.empty() || std::isdigit(static_cast<unsigned char>(identifier.front())))
    identifier.insert(identifier.begin(), '_');
  return identifier;
}

std::string_view FieldTypeName(FieldType type) {
  switch (type) {
    case FieldType::Integer:
      return "integer";
    case FieldType::Real:
      return "real";
    case FieldType::String:
      // String shares the return below with a value outside the enumeration, so no path leaves the
      // function without a result.
      break;
  }
  return "string";
}

std::optional<PlacedField> ReadPlacedField(const InputField& field) {
  struct Form {
    std::string_view head;
    FieldType type;
    std::size_t numbers;  // length (strings only), column, row
  };
  constexpr std::array<Form, 3> kForms = {{{"GetIntVal(integervar,", FieldType::Integer, 2},
                                          {"GetRealVal(realvar,", FieldType::Real, 2},
                                          {"Get_String(Stringvar,", FieldType::String, 3}}};
  const std::string_view pascal = field.PascalSnippet;
  for (const Form& form : kForms) {
    if (!pascal.starts_with(form.head)) continue;
    const auto numbers = Numbers(pascal.substr(form.head.size()));
    // The count must fit the form exactly: a Get_String call with only two numbers is refused, not
    // read as a place without a length.
    if (!numbers || numbers->size() != form.numbers) return std::nullopt;
    PlacedField placed;
    placed.type = form.type;
    // Column and row are the last two numbers: indexes 0 and 1 of two, or 1 and 2 when a string's
    // length comes first.
    placed.col = (*numbers)[form.numbers - 2];
    placed.row = (*numbers)[form.numbers - 1];
    // This has to precede the clamp below: a column past the grid could push the upper bound under
    // 1, and std::clamp is undefined when its bounds cross.
    if (!CellGrid::Contains(placed.col, placed.row)) return std::nullopt;
    if (form.type == FieldType::String) placed.stated_length = (*numbers)[0];
    const int wanted = form.type == FieldType::String ? (*numbers)[0] : kNumberFieldColumns;
    // On a grid 80 columns wide, a number field at column 76 has 80 - 76 + 1 = 5 cells left, so 8
    // is cut to 5. A stated length of 0 becomes 1.
    placed.length = std::clamp(wanted, 1, kGridColumns - placed.col + 1);
    placed.name = DbaseName(field.DbaseSnippet);
    return placed;
  }
  return std::nullopt;
}

std::vector<PlacedField> DesignFields(const Design& design) {
  std::vector<PlacedField> fields;
  std::set<std::string> taken;
  // The count is stored apart from the table, so it is held to the slots that exist; a negative
  // one gives an empty list.
  const int count = std::clamp<int>(design.InputFieldCount, 0, kTableSlots);
  for (int slot = 1; slot <= count; ++slot) {
    std::optional<PlacedField> placed = ReadPlacedField(design.InputFields.Get(slot));
    if (!placed) continue;
    placed->slot = slot;
    const std::string base = IdentifierOf(placed->name);
    placed->identifier = base;
    // Each try starts again from the base, so suffixes do not pile up. After fields "total" and
    // "total_2", another "total" finds total_2 taken and becomes total_3.
    for (int n = 2; taken.count(placed->identifier) != 0; ++n) placed->identifier = base + "_" + std::to_string(n);
    taken.insert(placed->identifier);
    // The identifier is copied into the set before this move empties the field.
    fields.push_back(std::move(*placed));
  }
  return fields;
}

}  // namespace velm
