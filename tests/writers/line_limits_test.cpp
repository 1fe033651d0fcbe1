// Bad input for every writer: rows of apostrophes (which some languages double) and of
// apostrophes between arrows (which some write as numbers) stay within the longest line each
// language's tools take.
#include <gtest/gtest.h>

#include <map>

#include "writers/save_menu.h"
#include "writers/writer_table.h"
#include "writers/writer_test_support.h"

namespace velm {
namespace {

// The longest source line each language's compiler or interpreter of the period takes; the
// files without lines (ANSI, the picture) and the plain text file have none.
const std::map<std::string_view, std::size_t> kLineLimits = {
    {"pascal", 127},  // Turbo Pascal: "Line too long"
    {"basic", 255},   // BASICA: "Line buffer overflow"
    {"asm", 128},     // the assemblers of the DOS era
    {"dbase", 254},   // dBASE III Plus's command line
    {"prolog", 255},  // a row of apostrophes only: see below
    {"c", 509},       // the logical source line every C89 compiler must take
};

// The longest line of each writer's file for the design, by export name.
std::map<std::string_view, std::size_t> LongestLines(const Design& d) {
  std::map<std::string_view, std::size_t> longest;
  for (const WriterRow& row : Writers()) {
    if (!kLineLimits.contains(row.export_name)) continue;
    Design design = d;
    if (row.NarrowsRows()) TrimUsedRows(design);
    const GeneratedFile file = row.build(WriterInput{design, "DEMO", {}});
    EXPECT_TRUE(file.refusal.empty()) << row.export_name << ": " << file.refusal;
    for (const std::string& line : test::SplitCrLf(file.bytes))
      longest[row.export_name] = std::max(longest[row.export_name], line.size());
  }
  return longest;
}

TEST(WriterLineLimits, ARowOfApostrophesStaysWithinEveryWritersLines) {
  Design d = test::BlankDesign({1, 80, 2, 4});
  test::PutText(d, 1, 2, std::string(79, '\''), 14);
  test::PutText(d, 1, 4, std::string(80, '"'), 12, 1);
  const auto longest = LongestLines(d);
  EXPECT_EQ(longest.size(), kLineLimits.size());
  for (const auto& [name, length] : longest) EXPECT_LE(length, kLineLimits.at(name)) << name;
}

TEST(WriterLineLimits, ApostrophesBetweenArrowsStayWithinTheKnownLimits) {
  Design d = test::BlankDesign({1, 80, 2, 2});
  std::string arrows;
  for (int i = 0; i < 80; ++i) arrows += i % 2 ? "\x1A" : "'";
  test::PutText(d, 1, 2, arrows, 7, 1);
  for (const auto& [name, length] : LongestLines(d)) {
    if (name == "prolog") continue;  // no limit of Turbo Prolog's is known
    EXPECT_LE(length, kLineLimits.at(name)) << name;
  }
}

}  // namespace
}  // namespace velm
