// Generated Pascal programs compiled with fpc -Mtp and run in a tmux pane: the program must
// show the design's characters and colours at the design's cells.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "commands/input_fields.h"
#include "platform/dos_files.h"
#include "support/headless_session.h"
#include "support/pascal_program.h"
#include "writers/pascal_writer.h"
#include "writers/writer_test_support.h"
#include "support/missing_tool.h"

namespace velm {
namespace {

namespace fs = std::filesystem;
using test::CompileResult;
using test::ExpectedScreen;
using test::PaneScreen;
using test::PascalProgramPane;
using test::PascalTools;
using test::TempFolder;

struct SavedProgram {
  std::string bytes;
  Design design;  // as the save left it (rows trimmed)
};

class PascalRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const PascalTools& tools = test::FindPascalTools();
    if (!tools.available) {
      return test::SkipOrFailWithout(tools.missing);
    }
    ASSERT_FALSE(folder_.path().empty());
  }

  // Saves the design as DEMO.PAS through the Save menu (colour Yes, fast screens No), with
  // the cursor at cursor_col, in the test's folder.
  SavedProgram SaveThroughMenu(const Design& design, std::int16_t cursor_col) {
    const fs::path old = fs::current_path();
    fs::current_path(folder_.path());
    test::HeadlessSession s;
    s.Start();
    s.ed.design = design;
    s.ed.state.CursorCol = cursor_col;
    s.Loop("Sdemo{Enter}Pyn");
    FileError error;
    SavedProgram saved{ReadWholeFile("DEMO.PAS", &error).value_or(""), s.ed.design};
    fs::current_path(old);
    return saved;
  }

  // Compiles DEMO.PAS and starts it in the pane.
  void CompileAndStart(const SavedProgram& saved) {
    ASSERT_FALSE(saved.bytes.empty()) << "no DEMO.PAS was written";
    const CompileResult built = test::CompilePascalProgram(test::FindPascalTools(), folder_.path(),
                                                           "DEMO.PAS", saved.bytes);
    ASSERT_TRUE(built.ok) << built.log;
    std::string error;
    ASSERT_TRUE(pane_.Start(folder_.path(), built.executable, &error)) << error;
  }

  TempFolder folder_{"velm-pas-run"};
  PascalProgramPane pane_{test::FindPascalTools()};
};

void Box(Design& d, int left, int top, int right, int bottom, const char* corners_and_lines,
         int fore, int back) {
  // corners_and_lines: top-left, top-right, bottom-left, bottom-right, horizontal, vertical
  const auto part = [&](int i) { return std::string(1, corners_and_lines[i]); };
  for (int col = left + 1; col < right; ++col) {
    test::PutText(d, col, top, part(4), fore, back);
    test::PutText(d, col, bottom, part(4), fore, back);
  }
  for (int row = top + 1; row < bottom; ++row) {
    test::PutText(d, left, row, part(5), fore, back);
    test::PutText(d, right, row, part(5), fore, back);
    for (int col = left + 1; col < right; ++col) test::PutText(d, col, row, " ", 0, back);
  }
  test::PutText(d, left, top, part(0), fore, back);
  test::PutText(d, right, top, part(1), fore, back);
  test::PutText(d, left, bottom, part(2), fore, back);
  test::PutText(d, right, bottom, part(3), fore, back);
}

const char kDoubleBox[] = "\xC9\xBB\xC8\xBC\xCD\xBA";
const char kSingleBox[] = "\xDA\xBF\xC0\xD9\xC4\xB3";

TEST_F(PascalRun, BoxesBlocksAndAnApostropheInSeveralColours) {
  Design d = test::BlankDesign({1, 79, 1, 24});
  Box(d, 5, 3, 45, 9, kDoubleBox, 11, 1);
  test::PutText(d, 8, 5, "It's a box, isn't it?", 15, 1);
  Box(d, 30, 11, 60, 16, kSingleBox, 12, 0);
  test::PutText(d, 33, 13, "Single 'line'", 14, 0);
  for (int col = 10; col < 50; ++col) {
    const char block = "\xDB\xB2\xB1\xB0"[col % 4];
    test::PutText(d, col, 18, std::string(1, block), col % 2 == 0 ? 10 : 13, col % 3 == 0 ? 4 : 0);
  }
  const SavedProgram saved = SaveThroughMenu(d, 40);
  EXPECT_EQ(saved.design.Used, (UsedArea{1, 79, 3, 18}));
  CompileAndStart(saved);
  if (HasFatalFailure()) return;
  PaneScreen shown;
  ASSERT_TRUE(pane_.WaitForExit(10000, &shown)) << shown.RowText(3);
  EXPECT_EQ(ExpectedScreen::DrawnFrom(saved.design).Differences(shown), std::vector<std::string>{});
}

TEST_F(PascalRun, EveryGlyphAndColourComesOutAsDesigned) {
  // Rows 2..5 hold codes 32..255, 64 to a row, in all foregrounds 1..15 and backgrounds
  // 0..7, with a few blinking cells. Row 6 holds the control codes a PC shows as glyphs (the
  // smiley, the arrows ...), but for those the program writes as blanks (7, 8, 10, 13) and
  // the two Free Pascal's console acts on here (9, expanded to blanks, and 27, the escape).
  Design d = test::BlankDesign({1, 64, 2, 6});
  for (int code = 32; code <= 255; ++code) {
    const int i = code - 32;
    const int fore = i % 29 == 0 ? 20 : 1 + i % 15;
    test::PutText(d, 1 + i % 64, 2 + i / 64, std::string(1, static_cast<char>(code)), fore, (i / 3) % 8);
  }
  std::string controls;
  for (int code = 0; code < 32; ++code)
    if (code != 7 && code != 8 && code != 9 && code != 10 && code != 13 && code != 27)
      controls += static_cast<char>(code);
  test::PutText(d, 1, 6, "<" + controls + ">", 14);
  const SavedProgram saved = SaveThroughMenu(d, 32);
  CompileAndStart(saved);
  if (HasFatalFailure()) return;
  PaneScreen shown;
  ASSERT_TRUE(pane_.WaitForExit(10000, &shown));
  EXPECT_EQ(ExpectedScreen::DrawnFrom(saved.design).Differences(shown), std::vector<std::string>{});
}

TEST_F(PascalRun, TeletypeLinesAndInputFields) {
  Design d = test::BlankDesign({1, 40, 1, 20});
  test::PutText(d, 3, 3, "=== Form ===", 10, 2);
  test::PutText(d, 3, 5, "Name:", 14);
  test::PutText(d, 10, 5, std::string(8, '\xFE'), 14);
  test::PutText(d, 3, 7, "Age:", 14);
  d.HasInputFields = true;
  d.InputFieldCount = 2;
  d.InputFields.SetPascalSnippet(1, "Get_String(Stringvar,8,10,5);");
  d.InputFields.SetPascalSnippet(2, "GetIntVal(integervar,10,7);");
  d.HasTeletype = true;
  d.TeletypeCount = 2;
  d.Teletypes.Set(1, {3, 10, 440, 2, 12, "Don't panic!"});
  d.Teletypes.Set(2, {3, 11, 440, 2, 12, "Typed 'out'"});
  const SavedProgram saved = SaveThroughMenu(d, 8);
  CompileAndStart(saved);
  if (HasFatalFailure()) return;

  ExpectedScreen expected = ExpectedScreen::DrawnFrom(saved.design);
  expected.PutText(3, 10, "Don't panic!", 12, 0);
  expected.PutText(3, 11, "Typed 'out'", 12, 0);
  // The program has drawn everything and waits at the string field.
  ASSERT_TRUE(pane_.WaitUntil(
      [&](const PaneScreen& s) { return expected.Differences(s).empty(); }, 10000))
      << expected.Differences(pane_.Capture()).front();
  pane_.Type("Ann");
  pane_.PressEnter();
  pane_.Type("42");
  pane_.PressEnter();
  PaneScreen shown;
  ASSERT_TRUE(pane_.WaitForExit(10000, &shown)) << shown.RowText(5);
  // Typed text shows in the colours of the field's first cell: the marks' yellow, and light
  // grey on black for the number field, whose cell is empty.
  expected.PutText(10, 5, "Ann", 14, 0);
  expected.PutText(10, 7, "42", 7, 0);
  EXPECT_EQ(expected.Differences(shown), std::vector<std::string>{});
}

// Teletype lines come out as the editor plays them: each in its own text colour, black and
// blinking among them, on black, though the design's last cell is yellow on blue.
TEST_F(PascalRun, TeletypeLinesTypeInTheirOwnColoursOnBlack) {
  Design d = test::BlankDesign({1, 20, 1, 20});
  test::PutText(d, 1, 3, " Title on blue      ", 14, 1);  // to the last column
  d.HasTeletype = true;
  d.TeletypeCount = 3;
  d.Teletypes.Set(1, {3, 8, 440, 1, 0, "black"});
  d.Teletypes.Set(2, {3, 9, 440, 1, 20, "blinking red"});
  d.Teletypes.Set(3, {3, 10, 440, 1, 14, "yellow"});
  const SavedProgram saved = SaveThroughMenu(d, 40);
  CompileAndStart(saved);
  if (HasFatalFailure()) return;
  PaneScreen shown;
  ASSERT_TRUE(pane_.WaitForExit(10000, &shown)) << shown.RowText(8);
  ExpectedScreen expected = ExpectedScreen::DrawnFrom(saved.design);
  expected.PutText(3, 8, "black", 0, 0);
  const std::string blinking = "blinking red";
  for (std::size_t i = 0; i < blinking.size(); ++i) {
    const auto ch = static_cast<std::uint8_t>(blinking[i]);
    expected.Put(3 + static_cast<int>(i), 9, test::ExpectedCell{ch, ch == ' ' ? -1 : 4, 0, ch != ' '});
  }
  expected.PutText(3, 10, "yellow", 14, 0);
  EXPECT_EQ(expected.Differences(shown), std::vector<std::string>{});
}

// After rows that end in black on grey, what the user types shows in each field's own
// colours: yellow on black over the yellow marks, blinking cyan on blue.
TEST_F(PascalRun, TypedEntriesShowInTheirFieldsColours) {
  const SavedProgram saved = SaveThroughMenu(test::FieldsInTheirOwnColours(), 40);
  CompileAndStart(saved);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(pane_.WaitUntil([](const PaneScreen& s) { return s.RowText(8).find("File") != std::string::npos; },
                              10000));
  pane_.Type("ann");
  pane_.PressEnter();
  pane_.Type("xy");
  pane_.PressEnter();
  pane_.Type("42");
  pane_.PressEnter();
  PaneScreen shown;
  ASSERT_TRUE(pane_.WaitForExit(10000, &shown)) << shown.RowText(3);
  ExpectedScreen expected = ExpectedScreen::DrawnFrom(saved.design);
  expected.PutText(8, 3, "ann", 14, 0);
  for (const int col : {8, 9})
    expected.Put(col, 5, test::ExpectedCell{static_cast<std::uint8_t>("xy"[col - 8]), 11, 1, true});
  expected.PutText(8, 6, "42", 7, 0);  // the number field's empty cell: light grey on black
  EXPECT_EQ(expected.Differences(shown), std::vector<std::string>{});
}

TEST_F(PascalRun, InputRoutinesKeepExactlyWhatWasTyped) {
  Design d = test::BlankDesign({1, 40, 1, 10});
  test::PutText(d, 3, 3, "Name:", 14);
  test::PutText(d, 10, 3, std::string(8, '\xFE'), 14);
  test::PutText(d, 3, 5, "Age:", 14);
  test::PutText(d, 3, 7, "Pi:", 14);
  d.HasInputFields = true;
  d.InputFieldCount = 3;
  d.InputFields.SetPascalSnippet(1, "Get_String(Stringvar,8,10,3);");
  d.InputFields.SetPascalSnippet(2, "GetIntVal(integervar,10,5);");
  d.InputFields.SetPascalSnippet(3, "GetRealVal(realvar,10,7);");
  SavedProgram saved = SaveThroughMenu(d, 5);
  // The program then shows what its variables hold.
  const std::size_t end = saved.bytes.rfind("end.\r\n");
  ASSERT_NE(end, std::string::npos);
  saved.bytes.insert(end,
                     "gotoxy(1,12);\r\n"
                     "writeln('S=', Stringvar, '|', length(Stringvar), '|');\r\n"
                     "writeln('I=', integervar, '|');\r\n"
                     "writeln('R=', realvar:0:5, '|');\r\n");
  CompileAndStart(saved);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(pane_.WaitUntil([](const PaneScreen& s) { return s.RowText(3).find("Name:") != std::string::npos; },
                              10000));
  pane_.Type("Bo");
  pane_.PressKey("Up");  // a key without a character, in the middle of the name
  pane_.Type("b");
  pane_.PressEnter();
  // Whole numbers outside the integer's range are asked for again, not taken wrapped round.
  for (const char* refused : {"40000", "123456789012345", "-32769"}) {
    pane_.Type(refused);
    pane_.PressEnter();
  }
  pane_.Type("42");
  pane_.PressEnter();
  pane_.Type("3.14159");
  pane_.PressEnter();
  PaneScreen shown;
  ASSERT_TRUE(pane_.WaitForExit(10000, &shown)) << shown.RowText(3);
  EXPECT_EQ(shown.RowText(12).substr(0, 8), "S=Bob|3|");
  EXPECT_EQ(shown.RowText(13).substr(0, 5), "I=42|");
  EXPECT_EQ(shown.RowText(14).substr(0, 10), "R=3.14159|");
}

// Fields where the row ends sooner than their length: a String of 10 at column 75, an
// Integer (8 wide) at column 76, a Real at column 74 and a String ending at column 80 of
// row 24, between rows of text that a write past a field's end would change. Over-long
// entries, Backspace and wrong numbers leave every cell outside the fields as drawn.
TEST_F(PascalRun, FieldsNeverWriteOutsideTheirCells) {
  Design d = test::BlankDesign({1, 80, 1, 24});
  const std::string full_row = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!#$%&()*+,-./:;<=>";
  for (const int row : {5, 7, 9, 11, 23}) test::PutText(d, 1, row, full_row, 10);
  test::PutText(d, 1, 6, std::string(74, '-'), 14);
  test::PutText(d, 75, 6, std::string(6, '\xFE'), 14);
  test::PutText(d, 1, 8, std::string(75, '-'), 14);
  test::PutText(d, 1, 10, std::string(73, '-'), 14);
  test::PutText(d, 1, 24, std::string(75, '-'), 14);
  test::PutText(d, 76, 24, std::string(5, '\xFE'), 14);
  d.HasInputFields = true;
  const InputField fields[] = {
      BuildInputField(FieldType::String, 75, 6, "", 10),
      BuildInputField(FieldType::Integer, 76, 8, "", 0),
      BuildInputField(FieldType::Real, 74, 10, "", 0),
      BuildInputField(FieldType::String, 76, 24, "", 5),
  };
  for (const InputField& field : fields) d.InputFields.Set(++d.InputFieldCount, field);
  SavedProgram saved = SaveThroughMenu(d, 40);
  // The program keeps what each field read, and writes it to a file at the end (the screen
  // stays as the fields left it).
  const auto insert_after = [&](const std::string& line, const std::string& text) {
    const std::size_t at = saved.bytes.find(line);
    ASSERT_NE(at, std::string::npos) << line;
    saved.bytes.insert(at + line.size(), text);
  };
  insert_after("var\r\n", "   seen : String;\r\n   seenFile : text;\r\n");
  for (const InputField& field : fields) {
    const bool real = field.PascalSnippet.find("realvar") != std::string::npos;
    const bool integer = field.PascalSnippet.find("integervar") != std::string::npos;
    const std::string value =
        real ? "realvar:0:5" : integer ? "integervar" : "Stringvar";
    insert_after(field.PascalSnippet + "\r\n", "writeln(seenFile, " + value + ");\r\n");
  }
  insert_after("   clrscr;\r\n", "assign(seenFile, 'SEEN.TXT');\r\nrewrite(seenFile);\r\n");
  const std::size_t end = saved.bytes.rfind("end.\r\n");
  ASSERT_NE(end, std::string::npos);
  saved.bytes.insert(end, "close(seenFile);\r\n");
  CompileAndStart(saved);
  if (HasFatalFailure()) return;

  ExpectedScreen expected = ExpectedScreen::DrawnFrom(saved.design);
  ASSERT_TRUE(pane_.WaitUntil(
      [&](const PaneScreen& s) { return expected.Differences(s).empty(); }, 10000))
      << expected.Differences(pane_.Capture()).front();
  pane_.Type("abcdefghij");  // 6 cells: the rest is not taken
  pane_.PressKey("BSpace");
  pane_.PressKey("BSpace");
  pane_.Type("XY");
  pane_.PressEnter();
  pane_.Type("abc");  // not a number
  pane_.PressEnter();
  pane_.Type("999999");  // 99999 fits the field's 5 cells and is past the integer's range
  pane_.PressEnter();
  pane_.Type("42x");
  pane_.PressKey("BSpace");
  pane_.PressKey("BSpace");
  pane_.Type("7");
  pane_.PressEnter();
  pane_.Type("3.14159265");  // 7 cells
  pane_.PressEnter();
  pane_.Type("vwxyz");
  pane_.PressKey("BSpace");
  pane_.Type("QRS");
  pane_.PressEnter();
  PaneScreen shown;
  ASSERT_TRUE(pane_.WaitForExit(10000, &shown)) << shown.RowText(24);
  expected.PutText(75, 6, "abcdXY", -1, 0);
  expected.PutText(76, 8, "47", -1, 0);
  expected.PutText(74, 10, "3.14159", -1, 0);
  expected.PutText(76, 24, "vwxyQ", -1, 0);
  EXPECT_EQ(expected.Differences(shown), std::vector<std::string>{});
  FileError error;
  EXPECT_EQ(ReadWholeFile(folder_.path() + "/SEEN.TXT", &error).value_or(""),
            "abcdXY\n47\n3.14159\nvwxyQ\n");
}

TEST_F(PascalRun, BytesThatMoveTheCursorLeaveTheRestOfTheRowInItsColumns) {
  Design d = test::BlankDesign({1, 30, 1, 10});
  test::PutText(d, 1, 3, std::string("ab\x07" "cd\x08" "ef\x0A" "gh\x0D" "ij|end"), 11);
  test::PutText(d, 1, 4, "next row", 10);
  const SavedProgram saved = SaveThroughMenu(d, 5);
  CompileAndStart(saved);
  if (HasFatalFailure()) return;
  PaneScreen shown;
  ASSERT_TRUE(pane_.WaitForExit(10000, &shown)) << shown.RowText(3);
  ExpectedScreen expected = ExpectedScreen::DrawnFrom(saved.design);
  for (const int col : {3, 6, 9, 12}) expected.Put(col, 3, test::ExpectedCell{32, -1, 0, false});
  EXPECT_EQ(expected.Differences(shown), std::vector<std::string>{});
}

TEST_F(PascalRun, BlackTextOnAGreyBarShowsBlackOnGrey) {
  Design d = test::BlankDesign({1, 40, 1, 10});
  test::PutText(d, 1, 2, " File  Edit  Search" + std::string(21, ' '), 0, 7);
  test::PutText(d, 1, 4, "Grey text below the bar", 7);
  const SavedProgram saved = SaveThroughMenu(d, 5);
  CompileAndStart(saved);
  if (HasFatalFailure()) return;
  PaneScreen shown;
  ASSERT_TRUE(pane_.WaitForExit(10000, &shown)) << shown.RowText(2);
  ExpectedScreen expected = ExpectedScreen::DrawnFrom(saved.design);
  expected.PutText(2, 2, "File", 0, 7);
  expected.PutText(8, 2, "Edit", 0, 7);
  expected.PutText(14, 2, "Search", 0, 7);
  EXPECT_EQ(expected.Differences(shown), std::vector<std::string>{});
}

// Saved with the cursor at 40, where a load leaves it: every word shows in its own colours,
// left of the cursor, right of it and on both sides, black on grey among them.
TEST_F(PascalRun, WordsOnEitherSideOfTheCursorShowInTheirOwnColours) {
  Design d = test::BlankDesign({1, 80, 1, 24});
  test::PutWordsAroundColumn40(d);
  const SavedProgram saved = SaveThroughMenu(d, 40);
  CompileAndStart(saved);
  if (HasFatalFailure()) return;
  PaneScreen shown;
  ASSERT_TRUE(pane_.WaitForExit(10000, &shown)) << shown.RowText(3);
  EXPECT_EQ(ExpectedScreen::DrawnFrom(saved.design).Differences(shown), std::vector<std::string>{});
}

// Every identifier the full program holds (its units, types, variables, routines and what
// they call), taken as the program's name, and names that are no identifiers at all, give a
// program that compiles. The names are read from the generated text itself, so a routine
// that comes to call something new is checked too.
TEST_F(PascalRun, EveryProgramNameGivesAProgramThatCompiles) {
  Design d = test::BlankDesign({1, 10, 1, 1});
  test::PutText(d, 1, 1, "Name:", 14);
  d.HasInputFields = true;
  d.InputFieldCount = 3;
  d.InputFields.SetPascalSnippet(1, "Get_String(Stringvar,4,7,1);");
  d.InputFields.SetPascalSnippet(2, "GetIntVal(integervar,7,2);");
  d.InputFields.SetPascalSnippet(3, "GetRealVal(realvar,7,3);");
  d.HasTeletype = true;
  d.TeletypeCount = 1;
  d.Teletypes.Set(1, {1, 5, 440, 1, 14, "Hi"});
  const PascalAnswers answers{true, true};
  std::set<std::string> names{"MY-DEMO", "1ST", "MENU.PAS", "---", "SYSTEM",
                              // Free Pascal reserves these in its Turbo Pascal mode too.
                              "BITPACKED", "OTHERWISE", "RESOURCESTRING", "THREADVAR"};
  // The words of the program outside its strings and comments.
  const std::string text = BuildPascalProgram(d, "DEMO", answers).bytes;
  const auto starts_word = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; };
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == '\'' || text[at] == '{') {
      const std::size_t end = text.find(text[at] == '{' ? '}' : '\'', at + 1);
      at = end == std::string::npos ? text.size() : end + 1;
    } else if (starts_word(text[at])) {
      std::size_t end = at;
      while (end < text.size() && (starts_word(text[end]) || std::isdigit(static_cast<unsigned char>(text[end]))))
        ++end;
      names.insert(UpperStr(text.substr(at, end - at)));
      at = end;
    } else {
      ++at;
    }
  }
  ASSERT_GT(names.size(), 60u);
  // One folder, one fpc run per program, four at a time (P1.PAS ...: Free Pascal would take
  // a CRT.PAS or DOS.PAS in the folder for the unit of that name).
  std::vector<std::string> sources;
  for (const std::string& name : names) {
    const std::string file = "P" + std::to_string(sources.size() + 1) + ".PAS";
    FileError error;
    ASSERT_TRUE(WriteHostFile((fs::path(folder_.path()) / file).string(),
                              BuildPascalProgram(d, name, answers).bytes, &error))
        << error.reason;
    sources.push_back(file);
  }
  const testing::CommandResult built = testing::RunCommand(
      {"sh", "-c",
       "cd " + testing::ShellQuote(folder_.path()) +
           " && ls P*.PAS | xargs -P 4 -I{} sh -c '\"$0\" -Mtp \"$1\" >/dev/null 2>&1 || head -1 \"$1\"' " +
           testing::ShellQuote(test::FindPascalTools().fpc) + " {}"},
      std::chrono::milliseconds{60000});
  ASSERT_FALSE(built.timed_out);
  EXPECT_EQ(built.output, "") << "these program lines do not compile";
}

TEST_F(PascalRun, LineBreakingCharactersApostrophesAndLongTeletypeLinesCompile) {
  Design d = test::BlankDesign({1, 12, 2, 3});
  test::PutText(d, 1, 2, std::string("'\n'\r\x1A''\n\n'x", 11), 7);
  test::PutText(d, 1, 3, "'", 7);
  d.HasTeletype = true;
  d.TeletypeCount = 2;
  d.Teletypes.Set(1, {-10000, -20000, -30000, -32768, 14, std::string(80, '\'')});
  d.Teletypes.Set(2, {1, 1, 1, 1, 14, "a\nb'"});
  const SavedProgram saved = SaveThroughMenu(d, 1);
  ASSERT_FALSE(saved.bytes.empty());
  const CompileResult built =
      test::CompilePascalProgram(test::FindPascalTools(), folder_.path(), "DEMO.PAS", saved.bytes);
  EXPECT_TRUE(built.ok) << built.log;
}

// The names the Save menu's note gives are exactly those Free Pascal refuses: for each, a
// program saved under it stops with "UNIT" expected, and the names beside them compile.
TEST_F(PascalRun, TheNoteNamesTheFilesFreePascalTakesForItsUnits) {
  const Design d = test::BlankDesign({1, 2, 1, 1});
  const std::vector<std::string> names = {
      "SYSTEM", "CRT",     "DOS",      "STRINGS", "UNIX",    "BASEUNIX", "UNIXTYPE", "UNIXUTIL",
      "TERMIO", "SYSCALL", "FPINTRES", "SI_PRC",  "SYSUTILS", "LINUX",   "MATH",     "OBJPAS",
      "TYPES",  "CTYPES",  "SI_C",     "DEMO"};
  for (const std::string& name : names) {
    TempFolder folder("velm-pas-unit");
    const CompileResult built = test::CompilePascalProgram(
        test::FindPascalTools(), folder.path(), name + ".PAS",
        BuildPascalProgram(d, name, PascalAnswers{true, true}).bytes);
    const bool noted = !FreePascalUnitNote(name + ".PAS").empty();
    EXPECT_EQ(built.ok, !noted) << name << ": " << built.log;
    if (noted) {
      EXPECT_NE(built.log.find("\"UNIT\" expected"), std::string::npos) << name << built.log;
    }
  }
  EXPECT_FALSE(FreePascalUnitNote("sub/crt.pas").empty());
  EXPECT_FALSE(FreePascalUnitNote("STRINGS.PP").empty());
  EXPECT_TRUE(FreePascalUnitNote("STRINGS.TXT").empty());
  EXPECT_TRUE(FreePascalUnitNote("CRT").empty());
}

}  // namespace
}  // namespace velm
