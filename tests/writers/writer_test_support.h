#pragma once
// Small helpers shared by the writer tests: designs put together cell by cell, golden files
// read from tests/fixtures/writers, and a byte-exact comparison that names the first line
// that differs.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "commands/input_fields.h"
#include "editor/design.h"

namespace velm::test {

// A design as ResetDesign leaves it, with the given used area.
inline Design BlankDesign(UsedArea used) {
  Design design;
  ResetDesign(design);
  design.Used = used;
  return design;
}

// Puts the bytes of `text` from (col, row) rightwards in the given colours.
inline void PutText(Design& design, int col, int row, std::string_view text, int fore,
                    int back = 0) {
  for (const char c : text) {
    design.CharGrid.Set(col, row, static_cast<std::uint8_t>(c));
    design.ForeGrid.Set(col, row, static_cast<std::uint8_t>(fore));
    design.BackGrid.Set(col, row, static_cast<std::uint8_t>(back));
    ++col;
  }
}

inline std::string ReadFixture(std::string_view name) {
  const std::string path = std::string(VELM_FIXTURES) + "/writers/" + std::string(name);
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot open " << path;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The text split at CR LF; a piece after the last CR LF (there should be none) is kept.
inline std::vector<std::string> SplitCrLf(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string_view::npos; start = end + 2)
    lines.emplace_back(text.substr(start, end - start));
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

// Byte-for-byte equality, reported as the first differing line.
inline void ExpectSameBytes(std::string_view actual, std::string_view expected) {
  if (actual == expected) return;
  const std::vector<std::string> a = SplitCrLf(actual), e = SplitCrLf(expected);
  for (std::size_t i = 0; i < std::max(a.size(), e.size()); ++i) {
    const std::string got = i < a.size() ? a[i] : "<no line>";
    const std::string want = i < e.size() ? e[i] : "<no line>";
    if (got != want) {
      ADD_FAILURE() << "line " << i + 1 << " differs\n  got:  [" << got << "]\n  want: [" << want
                    << "]\n  (" << a.size() << " lines written, " << e.size() << " expected)";
      return;
    }
  }
  ADD_FAILURE() << "same lines but different bytes (line ends?)";
}

// Words left of column 40 only, right of it only, on both sides, black text on a grey bar, a
// word in column 80 and blanks of their own colours at a row's ends, on rows 3 to 8 of the
// used area 1..80 x 2..9: the rows whose colours once depended on where the cursor stood.
inline void PutWordsAroundColumn40(Design& d) {
  PutText(d, 2, 3, "Left", 14, 1);
  PutText(d, 8, 3, "only", 12, 1);
  PutText(d, 50, 4, "Right", 11);
  PutText(d, 57, 4, "only", 10, 4);
  PutText(d, 5, 5, "both", 13);
  PutText(d, 60, 5, "sides", 9);
  PutText(d, 1, 6, std::string(80, ' '), 0, 7);
  PutText(d, 2, 6, "File", 0, 7);
  PutText(d, 8, 6, "Edit", 4, 7);
  PutText(d, 1, 7, "   ", 5, 2);  // blanks of their own colour before the text
  PutText(d, 4, 7, "x", 15, 2);
  PutText(d, 5, 7, "   ", 3, 0);  // and after it
  PutText(d, 80, 8, "Z", 12);
  d.Used = {1, 80, 2, 9};
}

// A form whose rows end in black on a grey bar (row 8), with two String fields over marks of
// their own colours, PERSON at 8,3 (4 long, yellow on black) and ZIP at 8,5 (2 long,
// blinking cyan on blue: background 9), and an Integer field AGE at 8,6, whose cell is empty.
inline Design FieldsInTheirOwnColours() {
  Design d = BlankDesign({1, 30, 2, 8});
  PutText(d, 1, 3, "Name:", 15, 1);
  PutText(d, 8, 3, "\xFE\xFE\xFE\xFE", 14, 0);
  PutText(d, 8, 5, "\xFE\xFE", 11, 9);
  PutText(d, 1, 8, std::string(30, ' '), 0, 7);
  PutText(d, 2, 8, "File", 0, 7);
  d.HasInputFields = true;
  d.InputFieldCount = 3;
  d.InputFields.Set(1, BuildInputField(FieldType::String, 8, 3, "PERSON", 4));
  d.InputFields.Set(2, BuildInputField(FieldType::String, 8, 5, "ZIP", 2));
  d.InputFields.Set(3, BuildInputField(FieldType::Integer, 8, 6, "AGE", 0));
  return d;
}

}  // namespace velm::test
