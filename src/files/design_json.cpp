/*
 * Writes a Design as JSON text and reads it back. For writing, small ordered-JSON values are
 * dumped one to a line and joined by hand, so the library does the escaping and this code fixes
 * the layout. For reading, the whole text is parsed first; then one Reader passes through the
 * sections in turn. It keeps the first refusal, and from then on its lookups give null or nothing,
 * so no checks are needed between sections. Sections store into the design as they go, and
 * ReadDesignJson throws the result away if a refusal stands at the end.
 */
#include "files/design_json.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

#include "platform/cp437.h"

namespace velm {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kFormat = "velmscreen design";
constexpr int kVersion = 1;
constexpr std::uint8_t kBlank = ' ';
constexpr int kMaxCellBackground = 15;

// ---- Texts: code page 437 bytes and UTF-8 --------------------------------------------------

// A cell's character as the screen shows it; 0 as U+0000, told from the blank it shows as.
char32_t Glyph(std::uint8_t code) { return code == 0 ? U'\0' : Cp437ToUnicode(code); }

// One byte gives one character, so 80 cells stay 80 characters, though the UTF-8 may be longer:
// byte 219 becomes U+2588, which takes three bytes.
std::string ScreenText(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) AppendUtf8(out, Glyph(static_cast<std::uint8_t>(c)));
  return out;
}

// Program text: control characters (the dBASE snippet's LF CR) stay themselves.
std::string SourceText(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto code = static_cast<std::uint8_t>(c);
    // 127 is tested by itself because it is a control character outside the range below 32. A line
    // feed (10) goes out as U+000A, which the JSON dump then escapes.
    AppendUtf8(out, code < 32 || code == 127 ? char32_t{code} : Cp437ToUnicode(code));
  }
  return out;
}

// ---- Reading, with the path of the member being read --------------------------------------

struct Refusal {
  std::string path, reason;
};

// Checked access to the members of parsed JSON. A null or empty result means that a refusal is
// recorded, so callers may dereference results once Failed() is false.
class Reader {
 public:
  const std::optional<Refusal>& refusal() const { return refusal_; }
  bool Failed() const { return refusal_.has_value(); }

  void Refuse(const std::string& path, const std::string& reason) {
    // The first refusal wins, so the message names the original trouble and not something that
    // followed from it. An empty path stands for the whole document and is shown as "/".
    if (!refusal_) refusal_ = Refusal{path.empty() ? "/" : path, reason};
  }

  // The pointer leads into the parsed document, so it holds only while that document lives
  // unchanged. The Failed() test comes first and makes each read after a refusal do nothing.
  const Json* Member(const Json& object, const std::string& path, const char* name) {
    if (Failed()) return nullptr;
    if (!object.is_object()) {
      Refuse(path, "is not an object");
      return nullptr;
    }
    const auto it = object.find(name);
    if (it == object.end()) {
      Refuse(path + "/" + name, "is missing");
      return nullptr;
    }
    return &*it;
  }

  std::optional<long long> Integer(const Json& object, const std::string& path, const char* name,
                                   long long low, long long high) {
    const Json* value = Member(object, path, name);
    if (value == nullptr) return std::nullopt;
    const std::string at = path + "/" + name;
    // This accepts signed and unsigned integers alike, but not 3.0, which the parser keeps as a
    // floating-point number.
    if (!value->is_number_integer()) {
      Refuse(at, "is not a whole number");
      return std::nullopt;
    }
    // An unsigned value above the signed maximum would turn negative in a long long:
    // 18446744073709551615 would become -1. It is replaced by high + 1, which the range test below
    // must refuse; with a high of 80 it counts as 81. This needs a `high` below the long long
    // maximum.
    const long long n = value->is_number_unsigned() && value->get<unsigned long long>() > 0x7fffffffffffffffULL
                            ? high + 1
                            : value->get<long long>();
    if (n < low || n > high) {
      // The message dumps the JSON value itself, so a number replaced above is still shown as it
      // was written.
      Refuse(at, "is " + value->dump() + ", outside " + std::to_string(low) + " to " + std::to_string(high));
      return std::nullopt;
    }
    return n;
  }

  std::optional<bool> Boolean(const Json& object, const std::string& path, const char* name) {
    const Json* value = Member(object, path, name);
    if (value == nullptr) return std::nullopt;
    if (!value->is_boolean()) {
      Refuse(path + "/" + name, "is not true or false");
      return std::nullopt;
    }
    return value->get<bool>();
  }

  const Json* Array(const Json& object, const std::string& path, const char* name) {
    const Json* value = Member(object, path, name);
    // A null value has its refusal recorded already by Member and is simply passed on.
    if (value != nullptr && !value->is_array()) {
      Refuse(path + "/" + name, "is not an array");
      return nullptr;
    }
    return value;
  }

  // A text as code page 437 bytes, at most `limit` of them.
  std::optional<std::string> Text(const Json& object, const std::string& path, const char* name,
                                  std::size_t limit) {
    const Json* value = Member(object, path, name);
    if (value == nullptr) return std::nullopt;
    const std::string at = path + "/" + name;
    if (!value->is_string()) {
      Refuse(at, "is not a string");
      return std::nullopt;
    }
    const auto decoded = DecodeUtf8(value->get_ref<const std::string&>());
    if (!decoded) {
      Refuse(at, "is not valid UTF-8");
      return std::nullopt;
    }
    std::string bytes;
    // Counts characters, not UTF-8 bytes, so the position in the message and the limit below both
    // fit what the user sees. The same conversion serves screen texts and snippets, although
    // writing has a function for each.
    for (std::size_t i = 0; i < decoded->size(); ++i) {
      const auto code = UnicodeToCp437((*decoded)[i]);
      if (!code) {
        Refuse(at, "character " + std::to_string(i + 1) + " (U+" + Hex((*decoded)[i]) +
                       ") is not in code page 437");
        return std::nullopt;
      }
      bytes.push_back(static_cast<char>(*code));
    }
    if (bytes.size() > limit) {
      Refuse(at, "has " + std::to_string(bytes.size()) + " characters, at most " + std::to_string(limit));
      return std::nullopt;
    }
    return bytes;
  }

 private:
  static std::string Hex(char32_t ch) {
    char buffer[16];
    // Four digits at least, more when needed: the euro sign gives 20AC, a character beyond U+FFFF
    // five or six digits.
    std::snprintf(buffer, sizeof buffer, "%04X", static_cast<unsigned>(ch));
    return buffer;
  }
  std::optional<Refusal> refusal_;
};

// Builds one row with its colours as runs of equal cells. The runs start at column 1, follow each
// other without a gap and end at the last column, which is just what ReadRows demands.
Json Row(const Design& d, int row) {
  std::string text;
  Json colours = Json::array();
  int run_start = 1;
  for (int col = 1; col <= kGridColumns; ++col) {
    text.push_back(static_cast<char>(d.CharGrid.Get(col, row)));
    // The last column is tested first, so the cell at col + 1 is never asked for beyond the grid.
    const bool ends = col == kGridColumns || d.ForeGrid.Get(col + 1, row) != d.ForeGrid.Get(col, row) ||
                      d.BackGrid.Get(col + 1, row) != d.BackGrid.Get(col, row);
    if (!ends) continue;
    // With 7 on 0 in columns 1 to 10 and 14 on 1 in the rest, the first run closes at column 10
    // with length 10 - 1 + 1 = 10; the next starts at 11 and has length 70.
    colours.push_back({{"col", run_start}, {"length", col - run_start + 1},
                       {"fore", d.ForeGrid.Get(col, row)}, {"back", d.BackGrid.Get(col, row)}});
    run_start = col + 1;
  }
  return {{"row", row}, {"text", ScreenText(text)}, {"colours", colours}};
}

// Rows that pass are left out of the file and come back only as ResetDesign leaves them, so this
// test has to agree with the state that function sets.
bool RowIsFresh(const Design& d, int row) {
  for (int col = 1; col <= kGridColumns; ++col)
    if (d.CharGrid.Get(col, row) != kBlank || d.ForeGrid.Get(col, row) != 0 || d.BackGrid.Get(col, row) != 0)
      return false;
  return true;
}

std::string Compact(const Json& value) { return value.dump(-1, ' ', false); }

// Puts each item on a line of its own, so a change to one row touches one line of the file. An
// empty list becomes [] on the name's line. `last` drops the comma, which JSON does not allow
// after the final member.
void AppendList(std::string& out, const char* name, const std::vector<Json>& items, bool last) {
  out += "  \"" + std::string(name) + "\": [";
  for (std::size_t i = 0; i < items.size(); ++i)
    out += (i == 0 ? "\n    " : ",\n    ") + Compact(items[i]);
  out += items.empty() ? "]" : "\n  ]";
  out += last ? "\n" : ",\n";
}

void ReadRows(Reader& in, const Json& top, Design& d) {
  const Json* rows = in.Array(top, "", "rows");
  if (rows == nullptr) return;
  // Indexed by row number, which starts at 1, so entry 0 stays unused.
  std::vector<bool> seen(kGridRows + 1, false);
  for (std::size_t i = 0; i < rows->size() && !in.Failed(); ++i) {
    const std::string path = "/rows/" + std::to_string(i);
    const Json& row_json = (*rows)[i];
    const auto row = in.Integer(row_json, path, "row", 1, kGridRows);
    const auto text = in.Text(row_json, path, "text", kGridColumns);
    const Json* colours = in.Array(row_json, path, "colours");
    // Must stand before the first dereference of row, text or colours: each of them is empty or
    // null only when a refusal is recorded. Rows may come in any order, but each only once.
    if (in.Failed()) return;
    if (seen[static_cast<std::size_t>(*row)]) return in.Refuse(path + "/row", "row " + std::to_string(*row) + " is given twice");
    seen[static_cast<std::size_t>(*row)] = true;
    // Text has refused anything longer already, so this catches the shorter texts, which the copy
    // below would read past.
    if (text->size() != static_cast<std::size_t>(kGridColumns))
      return in.Refuse(path + "/text", "has " + std::to_string(text->size()) + " characters, not 80");
    const int r = static_cast<int>(*row);
    for (int col = 1; col <= kGridColumns; ++col)
      d.CharGrid.Set(col, r, static_cast<std::uint8_t>((*text)[static_cast<std::size_t>(col - 1)]));
    // The column where the next run has to start. Runs of length 10 and 70 take it from 1 to 11 to
    // 81, one past the last column, which is the only end accepted after the loop.
    int next_col = 1;
    for (std::size_t k = 0; k < colours->size() && !in.Failed(); ++k) {
      const std::string run_path = path + "/colours/" + std::to_string(k);
      const Json& run = (*colours)[k];
      const auto col = in.Integer(run, run_path, "col", 1, kGridColumns);
      const auto length = in.Integer(run, run_path, "length", 1, kGridColumns);
      const auto fore = in.Integer(run, run_path, "fore", 0, 255);
      // A cell's background is 0 to 15 (8 up blink), as the design file keeps it; a larger
      // one would read back as 0 after the first save.
      const auto back = in.Integer(run, run_path, "back", 0, kMaxCellBackground);
      if (in.Failed()) return;
      if (*col != next_col)
        return in.Refuse(run_path + "/col", "is " + std::to_string(*col) + ", the run before ends at column " +
                                                std::to_string(next_col - 1));
      // Checked before the loop below stores anything, so no cell past the right edge is set: a
      // run from column 11 with length 71 would reach 81.
      if (*col + *length - 1 > kGridColumns)
        return in.Refuse(run_path + "/length", "takes the run past column 80");
      for (int c = static_cast<int>(*col); c < *col + *length; ++c) {
        d.ForeGrid.Set(c, r, static_cast<std::uint8_t>(*fore));
        d.BackGrid.Set(c, r, static_cast<std::uint8_t>(*back));
      }
      next_col = static_cast<int>(*col + *length);
    }
    // Catches runs that stop early, and also an empty list, where next_col is still 1 and the
    // message says column 0.
    if (!in.Failed() && next_col != kGridColumns + 1)
      return in.Refuse(path + "/colours", "the runs end at column " + std::to_string(next_col - 1) + ", not 80");
  }
}

void ReadUsedArea(Reader& in, const Json& top, Design& d) {
  const Json* used = in.Member(top, "", "used_area");
  if (used == nullptr) return;
  const std::string path = "/used_area";
  const auto first_col = in.Integer(*used, path, "first_col", 1, kGridColumns);
  // The last column and row may be 0, below the smallest first value of 1, so an area that holds
  // no cells can be expressed.
  const auto last_col = in.Integer(*used, path, "last_col", 0, kGridColumns);
  const auto first_row = in.Integer(*used, path, "first_row", 1, kGridRows);
  const auto last_row = in.Integer(*used, path, "last_row", 0, kGridRows);
  // All four numbers are read before Used is set, so it is never partly replaced.
  if (in.Failed()) return;
  d.Used = {static_cast<std::int16_t>(*first_col), static_cast<std::int16_t>(*last_col),
            static_cast<std::int16_t>(*first_row), static_cast<std::int16_t>(*last_row)};
}

// The array of one of the design's tables, refused when it holds more than the table's slots.
const Json* TableMembers(Reader& in, const Json& top, const char* name, const char* items) {
  // Refusing an oversized list here keeps the slot numbers in ReadFields and ReadTeletypes within
  // the table, as both store item i in slot i + 1.
  const Json* members = in.Array(top, "", name);
  if (members != nullptr && members->size() > static_cast<std::size_t>(kTableSlots)) {
    in.Refuse(std::string("/") + name,
              "has " + std::to_string(members->size()) + " " + items + ", at most " + std::to_string(kTableSlots));
    return nullptr;
  }
  return members;
}

void ReadFields(Reader& in, const Json& top, Design& d) {
  const Json* fields = TableMembers(in, top, "input_fields", "fields");
  if (fields == nullptr) return;
  for (std::size_t i = 0; i < fields->size() && !in.Failed(); ++i) {
    const std::string path = "/input_fields/" + std::to_string(i);
    const Json& f = (*fields)[i];
    InputField field;
    const auto pascal = in.Text(f, path, "pascal", kMaxText);
    const auto basic = in.Text(f, path, "basic", kMaxText);
    const auto dbase = in.Text(f, path, "dbase", kMaxText);
    const auto prolog = in.Text(f, path, "prolog", kMaxText);
    if (in.Failed()) return;
    // Slots count from 1 and JSON items from 0. The four snippets are passed by position, so their
    // order here matters.
    d.InputFields.Set(static_cast<int>(i) + 1, {*pascal, *basic, *dbase, *prolog});
  }
  d.InputFieldCount = static_cast<std::int16_t>(fields->size());
}

void ReadTeletypes(Reader& in, const Json& top, Design& d) {
  const Json* lines = TableMembers(in, top, "teletype_lines", "lines");
  if (lines == nullptr) return;
  for (std::size_t i = 0; i < lines->size() && !in.Failed(); ++i) {
    const std::string path = "/teletype_lines/" + std::to_string(i);
    const Json& t = (*lines)[i];
    // Column and row may be 0 here, unlike the cells of the grid, which start at 1.
    const auto col = in.Integer(t, path, "col", 0, kGridColumns);
    const auto row = in.Integer(t, path, "row", 0, kGridRows);
    // 32767 is the largest 16-bit signed value, so the casts below keep the number unchanged.
    const auto frequency = in.Integer(t, path, "frequency", 0, 32767);
    const auto delay = in.Integer(t, path, "delay", 0, 32767);
    const auto fore = in.Integer(t, path, "fore", 0, 255);
    const auto text = in.Text(t, path, "text", kMaxText);
    if (in.Failed()) return;
    d.Teletypes.Set(static_cast<int>(i) + 1,
                    {static_cast<std::int16_t>(*col), static_cast<std::int16_t>(*row),
                     static_cast<std::int16_t>(*frequency), static_cast<std::int16_t>(*delay),
                     static_cast<std::int16_t>(*fore), *text});
  }
  d.TeletypeCount = static_cast<std::int16_t>(lines->size());
}

}  // namespace

std::string DesignJsonBytes(const Design& d) {
  std::string out = "{\n";
  // Ends each member with a comma, so something must always follow; the teletype list closes the
  // document without one.
  auto member = [&](const char* name, const Json& value) {
    out += "  \"" + std::string(name) + "\": " + Compact(value) + ",\n";
  };
  member("format", kFormat);
  member("version", kVersion);
  member("used_area", {{"first_col", d.Used.FirstCol}, {"last_col", d.Used.LastCol},
                       {"first_row", d.Used.FirstRow}, {"last_row", d.Used.LastRow}});
  member("current_colours", {{"fore", d.CurFore}, {"back", d.CurBack}});
  member("draw_char", ScreenText(std::string(1, static_cast<char>(d.DrawChar))));
  member("has_input_fields", d.HasInputFields);
  member("has_teletype", d.HasTeletype);
  std::vector<Json> rows, fields, teletypes;
  for (int row = 1; row <= kGridRows; ++row)
    if (!RowIsFresh(d, row)) rows.push_back(Row(d, row));
  // The count is held to the table's size, so no slot past the end is read and the list stays
  // within what TableMembers accepts. A count of 0 or less writes an empty list.
  for (int slot = 1; slot <= std::min<int>(d.InputFieldCount, kTableSlots); ++slot) {
    const InputField f = d.InputFields.Get(slot);
    fields.push_back({{"pascal", SourceText(f.PascalSnippet)}, {"basic", SourceText(f.BasicSnippet)},
                      {"dbase", SourceText(f.DbaseSnippet)}, {"prolog", SourceText(f.PrologSnippet)}});
  }
  for (int slot = 1; slot <= std::min<int>(d.TeletypeCount, kTableSlots); ++slot) {
    const TeletypeLine t = d.Teletypes.Get(slot);
    teletypes.push_back({{"col", t.Col}, {"row", t.Row}, {"frequency", t.Frequency},
                         {"delay", t.DelayFactor}, {"fore", t.Fore}, {"text", ScreenText(t.Text)}});
  }
  AppendList(out, "rows", rows, false);
  AppendList(out, "input_fields", fields, false);
  AppendList(out, "teletype_lines", teletypes, true);
  out += "}\n";
  return out;
}

bool LooksLikeJson(std::string_view bytes) {
  // Only looks at the first character and parses nothing. Empty or blank input finds none and
  // gives false.
  const std::size_t first = bytes.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && bytes[first] == '{';
}

DesignFileRead ReadDesignJson(std::string_view bytes) {
  DesignFileRead read;
  Json top;
  try {
    top = Json::parse(bytes);
  } catch (const Json::exception& error) {  // a syntax error, or a number too large (406)
    const std::string what = error.what();
    // The library's text starts with a tag such as "[json.exception.parse_error.101]". The tag
    // spells it with an underscore, so the search finds the readable part after it.
    const std::size_t at = what.find("parse error");
    const std::size_t tag_end = what.find("] ");  // after "[json.exception.out_of_range.406]"
    read.reason = "not valid JSON: " + (at != std::string::npos ? what.substr(at)
                                        : tag_end != std::string::npos ? what.substr(tag_end + 2)
                                                                       : what);
    return read;
  }
  Reader in;
  Design& d = read.loaded.design;
  // Sets the state that rows not named in the file keep, so it has to come before ReadRows.
  ResetDesign(d);
  // Format and version come first because the first refusal is the one reported: a foreign JSON
  // file is told about its format, not about some missing row list.
  if (const Json* format = in.Member(top, "", "format"); format && *format != kFormat)
    in.Refuse("/format", "is not \"velmscreen design\"");
  // The wide range lets a version such as 2 reach the message about versions instead of being
  // refused as out of range.
  if (const auto version = in.Integer(top, "", "version", 0, 1000000); version && *version != kVersion)
    in.Refuse("/version", "is " + std::to_string(*version) + "; this program reads version 1");
  ReadUsedArea(in, top, d);
  if (const Json* colours = in.Member(top, "", "current_colours")) {
    const auto fore = in.Integer(*colours, "/current_colours", "fore", 0, 255);
    const auto back = in.Integer(*colours, "/current_colours", "back", 0, 255);
    if (fore && back) {
      d.CurFore = static_cast<std::int16_t>(*fore);
      d.CurBack = static_cast<std::int16_t>(*back);
    }
  }
  // Text refuses more than one character by its limit, which leaves the empty string for the size
  // test.
  if (const auto draw = in.Text(top, "", "draw_char", 1)) {
    if (draw->size() != 1)
      in.Refuse("/draw_char", "is not one character");
    else
      d.DrawChar = static_cast<std::uint8_t>((*draw)[0]);
  }
  if (const auto fields = in.Boolean(top, "", "has_input_fields")) d.HasInputFields = *fields;
  if (const auto teletype = in.Boolean(top, "", "has_teletype")) d.HasTeletype = *teletype;
  ReadRows(in, top, d);
  ReadFields(in, top, d);
  ReadTeletypes(in, top, d);
  if (in.Failed()) {
    // Joins path and reason, for example "/rows/2/text has 79 characters, not 80".
    read.reason = in.refusal()->path + " " + in.refusal()->reason;
    // Drops whatever the sections stored before the refusal, so the caller gets no half-read
    // design.
    read.loaded = {};
    return read;
  }
  read.ok = true;
  // draw_char is a required member of this form, so a design read successfully has always brought
  // its own.
  read.loaded.HoldsDrawChar = true;
  return read;
}

}  // namespace velm
