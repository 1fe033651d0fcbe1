// The program writers (BASIC, dBASE and Prolog; Pascal beside them) through the Save menu, by key scripts on the headless
// monitor, in a fresh temporary folder that is the current folder while a test runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "platform/dos_files.h"
#include "support/headless_session.h"
#include "support/save_session.h"
#include "support/temp_folder.h"
#include "writers/basic_writer.h"
#include "writers/dbase_writer.h"
#include "writers/prolog_writer.h"
#include "writers/writer_test_support.h"

namespace velm {
namespace {

namespace fs = std::filesystem;
using test::HeadlessSession;
using test::PutText;

class ProgramWriterKeys : public test::InTempFolder {};

// A in 14 on 0 and B in 12 on 1 on row 12, a string field's marks on row 14.
void PutDesign(Design& d) {
  PutText(d, 10, 12, "A", 14, 0);
  PutText(d, 11, 12, "B", 12, 1);
  PutText(d, 10, 14, "\xFE\xFE\xFE", 7);
  d.Used = {10, 12, 5, 20};
}

struct WriterCase {
  const char* keys;  // after the name: the key and the answers
  const char* file;
  GeneratedFile (*build)(const Design&);  // what the file must hold
};
const WriterCase kWriters[] = {
    {"B", "DEMO.BAS", BuildBasicProgram},
    {"dy", "DEMO.PRG", [](const Design& d) { return BuildDbaseProgram(d, true); }},
    {"L", "DEMO.PRO", BuildPrologProgram},
};

TEST_F(ProgramWriterKeys, EachKeyWritesItsProgramAndTakesItsColours) {
  for (const WriterCase& c : kWriters) {
    HeadlessSession s;
    s.Start();
    PutDesign(s.ed.design);
    s.ed.state.CursorCol = 11;
    s.Loop(std::string("Sa:demo{Enter}") + c.keys);
    ASSERT_TRUE(Exists(c.file)) << c.keys;
    EXPECT_EQ(s.ed.design.Used, (UsedArea{10, 12, 12, 14})) << c.keys;
    const GeneratedFile expected = c.build(s.ed.design);
    EXPECT_EQ(Read(c.file), expected.bytes) << c.keys;
    EXPECT_EQ(s.ed.design.CurFore, expected.CurFore) << c.keys;
    EXPECT_EQ(s.ed.design.CurBack, expected.CurBack) << c.keys;
    EXPECT_EQ(s.ed.design.CurFore, 7) << c.keys;  // the marks' colour, written last
    // The dBASE file has blanks for the marks; the design keeps them.
    EXPECT_EQ(s.ed.design.CharGrid.Get(11, 14), 254) << c.keys;
    fs::remove(folder_ / c.file);
  }
}

// A design of words around column 40, saved with the cursor inside the text, at 40 (where a
// load leaves it) and at 1: each writer gives one file, the same as its golden file.
TEST_F(ProgramWriterKeys, EveryWriterGivesOneFileWhereverTheCursorStands) {
  struct Case {
    const char* keys;
    const char* file;
  };
  const Case cases[] = {
      {"Pyn", "DEMO.PAS"}, {"B", "DEMO.BAS"}, {"Dy", "DEMO.PRG"}, {"L", "DEMO.PRO"}};
  for (const Case& c : cases) {
    std::string first;
    for (const std::int16_t cursor_col : {std::int16_t{15}, std::int16_t{40}, std::int16_t{1}}) {
      HeadlessSession s;
      s.Start();
      test::PutWordsAroundColumn40(s.ed.design);
      s.ed.state.CursorCol = cursor_col;
      s.Loop(std::string("Sdemo{Enter}") + c.keys);
      const std::string written = Read(c.file);
      if (first.empty()) {
        first = written;
        test::ExpectSameBytes(written, test::ReadFixture(std::string("cursor_free_") + c.file));
      } else {
        EXPECT_EQ(written, first) << c.file << " with the cursor at column " << cursor_col;
      }
      fs::remove(folder_ / c.file);
    }
  }
}

TEST_F(ProgramWriterKeys, AFailedWriteChangesNothing) {
  for (const WriterCase& c : kWriters) {
    HeadlessSession s;
    s.Start();
    PutDesign(s.ed.design);
    s.ed.design.CurFore = 3;
    s.ed.design.CurBack = 2;
    s.Loop(std::string("Snodir/a:demo{Enter}") + c.keys);
    EXPECT_EQ(s.ed.design.CurFore, 3) << c.keys;
    EXPECT_EQ(s.ed.design.CurBack, 2) << c.keys;
    EXPECT_EQ(s.ed.state.ProgramName, "NODIR/A:DEMO") << c.keys;
    EXPECT_EQ(s.ed.design.Used, (UsedArea{10, 12, 5, 20})) << c.keys;
    EXPECT_TRUE(fs::is_empty(folder_)) << c.keys;
  }
}

TEST_F(ProgramWriterKeys, ABasicProgramPastLine40000IsRefusedAndChangesNothing) {
  HeadlessSession s;
  s.Start();
  Design& d = s.ed.design;
  // Black text first, then a new colour in every cell of 24 rows, and 100 fields.
  for (int row = 1; row <= 24; ++row)
    for (int col = 1; col <= 80; ++col) PutText(d, col, row, "x", 1 + (col + row) % 15);
  d.ForeGrid.Set(1, 1, 0);
  d.InputFieldCount = 100;
  for (int slot = 1; slot <= 100; ++slot)
    d.InputFields.Set(slot, {"", "LOCATE 1,1:INPUT; A%", "", ""});
  d.Used = {1, 80, 1, 24};
  s.ed.state.CursorCol = 40;
  s.ed.design.CurFore = 3;
  s.Loop("Sdemo{Enter}B");
  EXPECT_TRUE(fs::is_empty(folder_));
  EXPECT_EQ(s.ed.design.CurFore, 3);
  EXPECT_GE(s.monitor.Bells(), 1);
}

TEST_F(ProgramWriterKeys, ABasicProgramTooBigForBasicasMemoryIsRefusedAndChangesNothing) {
  test::RecordingSession s;
  s.Start();
  Design& d = s.ed.design;
  // A new colour in every cell of 24 rows and 98 integer fields: the lines end at 39995,
  // but BASICA could not hold the program and its variables.
  for (int row = 1; row <= 24; ++row)
    for (int col = 1; col <= 80; ++col) PutText(d, col, row, "x", 1 + (col + row) % 15);
  d.HasInputFields = true;
  d.InputFieldCount = 98;
  for (int slot = 1; slot <= 98; ++slot)
    d.InputFields.Set(slot, {"", "X= 1:Y=1:GOSUB 56000: A%=VAL(USER.STRING$)", "", ""});
  d.Used = {1, 80, 1, 24};
  s.ed.state.CursorCol = 40;
  s.ed.design.CurFore = 3;
  const Design before = s.ed.design;
  s.Loop("Sdemo{Enter}B");
  EXPECT_TRUE(fs::is_empty(folder_));
  const std::string refusal = BuildBasicProgram(before).refusal;
  EXPECT_EQ(refusal.substr(0, 39), "Too much for BASICA: the program needs ");
  EXPECT_TRUE(s.monitor.ShownInOrder({refusal}));
  EXPECT_EQ(s.ed.design.CurFore, 3);
  EXPECT_EQ(s.ed.design.CharGrid, before.CharGrid);
  EXPECT_EQ(s.ed.design.InputFields, before.InputFields);
  EXPECT_GE(s.monitor.Bells(), 1);
}

TEST_F(ProgramWriterKeys, DbaseKeepsTheNameAfterItsColon) {
  HeadlessSession s;
  s.Start();
  PutDesign(s.ed.design);
  s.Loop("Sa:demo{Enter}Dn");
  EXPECT_TRUE(Exists("DEMO.PRG"));
  EXPECT_EQ(s.ed.state.ProgramName, "DEMO");
}

}  // namespace
}  // namespace velm
