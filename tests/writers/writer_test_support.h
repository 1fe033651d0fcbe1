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

}  // namespace velm::test
