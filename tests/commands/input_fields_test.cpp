#include "commands/input_fields.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/dos_files.h"
#include "support/headless_session.h"
#include "support/pascal_program.h"
#include "support/missing_tool.h"

namespace velm {
namespace {

using test::HeadlessSession;
using test::Repeat;
using test::KeysTo;

InputField Field(const Design& d, int slot) { return d.InputFields.Get(slot); }

TEST(InputField, IntegerWithNamedVariablesOff) {
  HeadlessSession s;
  s.Run(KeysTo(12, 5) + "{Ctrl-D}Ii");
  const Design& d = s.ed.design;
  ASSERT_EQ(d.InputFieldCount, 1);
  EXPECT_TRUE(d.HasInputFields);
  const InputField f = Field(d, 1);
  EXPECT_EQ(f.PascalSnippet, "GetIntVal(integervar,12,5);");
  EXPECT_EQ(f.BasicSnippet, "X= 5:Y=12:GOSUB 56000: integervar=VAL(USER.STRING$)");
  EXPECT_EQ(f.DbaseSnippet, " STORE 0 TO integervar\n\r@ 4,11 GET integervar");
  EXPECT_EQ(f.PrologSnippet, "cursor(4,11), readint(_),");
  // The grids and the cursor are as they were.
  EXPECT_EQ(d.CharGrid.Get(12, 5), 32);
  EXPECT_EQ(s.ed.state.CursorCol, 12);
  EXPECT_EQ(s.ed.state.CursorRow, 5);
  EXPECT_EQ(s.TextAt(1, 25, 7), "F1:Help");
}

TEST(InputField, NamedStringMarksItsCells) {
  HeadlessSession s;
  s.Start();
  s.ed.design.CurFore = 11;
  s.ed.design.CurBack = 2;
  s.Loop(KeysTo(30, 10) + "ISNAME{Enter}8{Enter}");
  const Design& d = s.ed.design;
  ASSERT_EQ(d.InputFieldCount, 1);
  const InputField f = Field(d, 1);
  EXPECT_EQ(f.PascalSnippet, "Get_String(Stringvar,8,30,10);");
  EXPECT_EQ(f.BasicSnippet, "X= 10:Y=30:STRING.LENGTH%=8:GOSUB 50000: NAME$=USER.STRING$");
  EXPECT_EQ(f.DbaseSnippet, "STORE SPACE(8) TO NAME\n\r@ 9,29 GET NAME");
  EXPECT_EQ(f.PrologSnippet, "cursor(9,29), readln(_),");
  for (int col = 30; col <= 37; ++col) {
    EXPECT_EQ(d.CharGrid.Get(col, 10), 254) << col;
    EXPECT_EQ(d.ForeGrid.Get(col, 10), 11);
    EXPECT_EQ(d.BackGrid.Get(col, 10), 2);
    EXPECT_EQ(s.Cell(col, 10), (ScreenCell{254, 0x2B})) << col;
  }
  EXPECT_EQ(d.CharGrid.Get(38, 10), 32);
  EXPECT_EQ(s.ed.state.FieldLength, 8);
  EXPECT_EQ(s.ed.state.CursorCol, 30);
  EXPECT_TRUE(s.ed.state.CursorMode);
}

TEST(InputField, TypedNamesGoToBasicAndDbaseButNotPascal) {
  struct Case {
    const char* keys;
    InputField expected;
  };
  const Case cases[] = {
      // BASIC names get the suffix of their type where DEFINT I and DEFSTR Q-S would give them
      // another: count would be single precision, realvar a string.
      {"IIcount{Enter}",
       {"GetIntVal(integervar,40,12);", "X= 12:Y=40:GOSUB 56000: count%=VAL(USER.STRING$)",
        " STORE 0 TO count\n\r@ 11,39 GET count", "cursor(11,39), readint(_),"}},
      {"IIindex{Enter}",
       {"GetIntVal(integervar,40,12);", "X= 12:Y=40:GOSUB 56000: index=VAL(USER.STRING$)",
        " STORE 0 TO index\n\r@ 11,39 GET index", "cursor(11,39), readint(_),"}},
      {"IRrate#{Enter}",
       {"GetRealVal(realvar,40,12);", "X= 12:Y=40:GOSUB 56010: rate#=VAL(USER.STRING$)",
        " STORE 0.00 TO rate#\n\r@ 11,39 GET rate#", "cursor(11,39), readreal(_),"}},
      {"IRprice{Enter}",
       {"GetRealVal(realvar,40,12);", "X= 12:Y=40:GOSUB 56010: price=VAL(USER.STRING$)",
        " STORE 0.00 TO price\n\r@ 11,39 GET price", "cursor(11,39), readreal(_),"}},
      {"{Ctrl-D}IR",
       {"GetRealVal(realvar,40,12);", "X= 12:Y=40:GOSUB 56010: realvar!=VAL(USER.STRING$)",
        " STORE 0.00 TO realvar\n\r@ 11,39 GET realvar", "cursor(11,39), readreal(_),"}},
      {"{Ctrl-D}IS3{Enter}",
       {"Get_String(Stringvar,3,40,12);",
        "X= 12:Y=40:STRING.LENGTH%=3:GOSUB 50000: Stringvar=USER.STRING$",
        "STORE SPACE(3) TO Stringvar\n\r@ 11,39 GET Stringvar", "cursor(11,39), readln(_),"}},
      {"IScity{Enter}3{Enter}",
       {"Get_String(Stringvar,3,40,12);",
        "X= 12:Y=40:STRING.LENGTH%=3:GOSUB 50000: city$=USER.STRING$",
        "STORE SPACE(3) TO city\n\r@ 11,39 GET city", "cursor(11,39), readln(_),"}},
      {"IStotal#{Enter}3{Enter}",  // a suffix of another type is replaced
       {"Get_String(Stringvar,3,40,12);",
        "X= 12:Y=40:STRING.LENGTH%=3:GOSUB 50000: total$=USER.STRING$",
        "STORE SPACE(3) TO total#\n\r@ 11,39 GET total#", "cursor(11,39), readln(_),"}},
      {"II{Enter}",  // no name typed: the type's own name, so the programs name a variable
       {"GetIntVal(integervar,40,12);", "X= 12:Y=40:GOSUB 56000: integervar=VAL(USER.STRING$)",
        " STORE 0 TO integervar\n\r@ 11,39 GET integervar", "cursor(11,39), readint(_),"}},
  };
  for (const Case& c : cases) {
    HeadlessSession s;
    s.Run(c.keys);
    ASSERT_EQ(s.ed.design.InputFieldCount, 1) << c.keys;
    EXPECT_EQ(Field(s.ed.design, 1), c.expected) << c.keys;
  }
}

TEST(InputField, PromptsAsTheyAreTyped) {
  struct Case {
    const char* keys;
    const char* row1;
  };
  for (const Case& c : {Case{"I", "Variable type (I)Integer (R)Real (S)String  --> "},
                        {"II", "Integer variable name --> "},
                        {"IR", "Real variable name --> "},
                        {"IS", "String variable name --> "},
                        {"ISx{Enter}", "String variable length --> "},
                        {"ISx{Enter}4x{Enter}x", "Bad value. Number expected. Value --> x"}}) {
    HeadlessSession s;
    s.Run(c.keys);
    EXPECT_EQ(s.Row(1).substr(0, std::string(c.row1).size()), c.row1) << c.keys;
  }
}

TEST(InputField, OtherKeysAddNothing) {
  for (const char* keys : {"Ix", "I{Esc}{ahead}{Right}", "I{Enter}", "I{F10}"}) {
    HeadlessSession s;
    s.Run(keys);
    EXPECT_EQ(s.ed.design.InputFieldCount, 0) << keys;
    EXPECT_FALSE(s.ed.design.HasInputFields) << keys;
    EXPECT_EQ(s.TextAt(1, 25, 7), "F1:Help") << keys;
  }
  // A key without a character is taken whole: its scan code does not wait to act as a
  // command letter afterwards (F10's 68 would be D, an area erase).
  HeadlessSession s;
  s.Run("I{F10}");
  EXPECT_FALSE(s.ed.state.ErasePending);
  EXPECT_EQ(s.ed.state.LastKey, 'I');
}

TEST(InputField, StringLengthsOfZeroOrLessMarkNothing) {
  struct Case {
    const char* length;
    const char* pascal;
    const char* dbase;
  };
  for (const Case& c : {Case{"0", "Get_String(Stringvar,0,40,12);", "STORE SPACE(0) TO s\n\r@ 11,39 GET s"},
                        {"-3", "Get_String(Stringvar,-3,40,12);", "STORE SPACE(-3) TO s\n\r@ 11,39 GET s"}}) {
    HeadlessSession s;
    s.Run(std::string("ISs{Enter}") + c.length + "{Enter}");
    const Design& d = s.ed.design;
    ASSERT_EQ(d.InputFieldCount, 1);
    EXPECT_EQ(Field(d, 1).PascalSnippet, c.pascal);
    EXPECT_EQ(Field(d, 1).DbaseSnippet, c.dbase);
    for (int col = 36; col <= 44; ++col) EXPECT_EQ(d.CharGrid.Get(col, 12), 32) << col;
  }
}

TEST(InputField, MarksStopAtColumn80) {
  HeadlessSession s;
  s.Run(KeysTo(75, 12) + "ISs{Enter}90{Enter}");
  const Design& d = s.ed.design;
  for (int col = 75; col <= 80; ++col) EXPECT_EQ(d.CharGrid.Get(col, 12), 254) << col;
  for (int col = 1; col <= 20; ++col) {
    EXPECT_EQ(d.CharGrid.Get(col, 13), 32) << col;
    EXPECT_EQ(s.Cell(col, 13).ch, 32) << col;  // nor on the screen's next row
  }
  EXPECT_EQ(d.CharGrid.Get(74, 12), 32);
  EXPECT_EQ(Field(d, 1).PascalSnippet, "Get_String(Stringvar,90,75,12);");
}

TEST(InputField, EmptyLengthReusesTheLastOne) {
  HeadlessSession s;
  s.Run("ISa{Enter}5{Enter}{Down}ISb{Enter}{Enter}");
  const Design& d = s.ed.design;
  ASSERT_EQ(d.InputFieldCount, 2);
  EXPECT_EQ(Field(d, 2).PascalSnippet, "Get_String(Stringvar,5,40,13);");
  for (int col = 40; col <= 44; ++col) EXPECT_EQ(d.CharGrid.Get(col, 13), 254) << col;
  EXPECT_EQ(d.CharGrid.Get(45, 13), 32);
  EXPECT_TRUE(s.ed.state.CursorMode);

  // An empty first entry finds the start value, 0.
  HeadlessSession t;
  t.Run("{F10}ISa{Enter}{Enter}");
  EXPECT_EQ(Field(t.ed.design, 1).PascalSnippet, "Get_String(Stringvar,0,40,12);");
  EXPECT_TRUE(t.ed.state.CursorMode);  // the empty entry sets Cursor mode
}

TEST(InputFieldSnippets, LongNamesKeepTheDbaseBreakAndTheBasicAssignment) {
  const std::string name = "N" + std::string(79, 'x');  // 80 characters
  for (FieldType type : {FieldType::Integer, FieldType::Real, FieldType::String}) {
    const InputField f = BuildInputField(type, 80, 25, name, -32768);
    for (const std::string* snippet :
         {&f.PascalSnippet, &f.BasicSnippet, &f.DbaseSnippet, &f.PrologSnippet})
      EXPECT_LE(snippet->size(), 80u);
    // Both dBASE commands whole, naming the same shortened variable.
    const std::size_t brk = f.DbaseSnippet.find("\n\r");
    ASSERT_NE(brk, std::string::npos);
    const std::string store = f.DbaseSnippet.substr(0, brk);
    const std::string get = f.DbaseSnippet.substr(brk + 2);
    const std::string stored_name = store.substr(store.rfind(' ') + 1);
    EXPECT_EQ(get, "@ 24,79 GET " + stored_name);
    EXPECT_EQ(stored_name, name.substr(0, stored_name.size()));
    EXPECT_GE(f.DbaseSnippet.size(), 79u);  // no more is cut than needed
    EXPECT_EQ(f.PascalSnippet.substr(0, 3), "Get");
  }
  const InputField s = BuildInputField(FieldType::String, 80, 25, name, -32768);
  EXPECT_EQ(s.BasicSnippet.size(), 80u);
  EXPECT_EQ(s.BasicSnippet.substr(s.BasicSnippet.size() - 13), "=USER.STRING$");
  EXPECT_EQ(s.PascalSnippet, "Get_String(Stringvar,-32768,80,25);");
  // The number BASIC snippets keep their assignment whole: the name is cut so that its
  // suffix and "=VAL(USER.STRING$)" still fit.
  const std::string head = "X= 25:Y=80:GOSUB 56000: ";
  const std::string tail = "=VAL(USER.STRING$)";
  EXPECT_EQ(BuildInputField(FieldType::Integer, 80, 25, name, 0).BasicSnippet,
            head + name.substr(0, 80 - head.size() - tail.size() - 1) + "%" + tail);
}

TEST(InputFieldSnippets, NamesAreShortenedOnlyPastTheLimit) {
  // " STORE 0 TO " (12) + name + LF CR + "@ 4,11 GET " (11) + name: 27 characters fit.
  for (auto [length, kept] : {std::pair{27u, 27u}, {28u, 27u}, {5u, 5u}}) {
    const std::string name(length, 'v');
    const std::string fits(kept, 'v');
    EXPECT_EQ(BuildInputField(FieldType::Integer, 12, 5, name, 0).DbaseSnippet,
              " STORE 0 TO " + fits + "\n\r@ 4,11 GET " + fits)
        << length;
  }
}

TEST(InputField, A101stFieldIsRefusedWithoutAQuestion) {
  HeadlessSession s;
  s.Start();
  s.monitor.AddKeys("{Ctrl-D}" + Repeat("II", 100));
  for (int pass = 0; pass < 101; ++pass) RunCommandPass(s.ed);
  Design& d = s.ed.design;
  ASSERT_EQ(d.InputFieldCount, 100);
  const InputField last = Field(d, 100);
  const InputFieldTable before = d.InputFields;
  const int bells = s.monitor.Bells();
  const long long now = s.monitor.Now();

  s.monitor.AddKeys("IS");
  RunCommandPass(s.ed);
  EXPECT_EQ(d.InputFieldCount, 100);
  EXPECT_EQ(d.InputFields, before);
  EXPECT_EQ(s.monitor.KeysLeft(), 1u);  // the S was not taken as an answer
  const std::string message = "No room for another input field (100 at most).";
  EXPECT_EQ(s.Row(1), message + std::string(80 - message.size(), ' '));
  EXPECT_EQ(s.monitor.Bells(), bells + 1);
  EXPECT_EQ(s.monitor.Now(), now + 2000);
  EXPECT_EQ(Field(d, 100), last);
  EXPECT_EQ(s.TextAt(1, 25, 7), "F1:Help");
}

// Keys that take the cursor from (from_col, from_row) to (col, row) one cell at a time.
std::string KeysFromTo(int from_col, int from_row, int col, int row) {
  return (col < from_col ? Repeat("{Left}", from_col - col) : Repeat("{Right}", col - from_col)) +
         (row < from_row ? Repeat("{Up}", from_row - row) : Repeat("{Down}", row - from_row));
}

// The whole way: fields and teletype lines made with I and Y in the editor, the design saved
// as a Pascal program, compiled with fpc -Mtp and run in a tmux pane with keys typed into it.
TEST(InputFieldProgram, ThePascalProgramTypesTheLinesAndReadsTheFields) {
  const test::PascalTools& tools = test::FindPascalTools();
  if (!tools.available) {
    return test::SkipOrFailWithout(tools.missing);
  }
  test::TempFolder folder("velm-fields");
  ASSERT_FALSE(folder.path().empty());

  // From the start at 40, 12: labels typed with T, a field after each, two teletype lines,
  // and a last move to column 24 so the used area takes in every field cell.
  const std::string keys =
      KeysFromTo(40, 12, 3, 5) + "TCount:{Enter}" + KeysFromTo(3, 5, 12, 5) + "IIcount{Enter}" +
      KeysFromTo(12, 5, 3, 7) + "TPrice:{Enter}" + KeysFromTo(3, 7, 12, 7) + "IRprice{Enter}" +
      KeysFromTo(12, 7, 3, 9) + "TName:{Enter}" + KeysFromTo(3, 9, 12, 9) + "ISname{Enter}8{Enter}" +
      KeysFromTo(12, 9, 3, 12) + "Y440{Enter}2{Enter}Welcome{Enter}" + KeysFromTo(11, 12, 3, 13) +
      "Y880{Enter}3{Enter}Hello there{Enter}" + KeysFromTo(15, 13, 24, 13);

  test::HeadlessSession s;
  s.Start();
  s.Loop(keys);
  const Design& d = s.ed.design;
  ASSERT_EQ(d.InputFieldCount, 3);
  ASSERT_EQ(d.TeletypeCount, 2);
  EXPECT_EQ(d.Teletypes.Get(2), (TeletypeLine{3, 13, 880, 3, 14, "Hello there"}));
  EXPECT_EQ(s.ed.state.CursorCol, 24);

  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  s.Loop("Sdemo{Enter}Pyn");  // colour Yes, fast screens No
  FileError error;
  const std::string bytes = ReadWholeFile("DEMO.PAS", &error).value_or("");
  std::filesystem::current_path(old);
  ASSERT_FALSE(bytes.empty()) << "no DEMO.PAS: " << error.reason;
  for (const char* line : {"\r\nGetIntVal(integervar,12,5);\r\n", "\r\nGetRealVal(realvar,12,7);\r\n",
                           "\r\nGet_String(Stringvar,8,12,9);\r\n",
                           "\r\nTeleType(3,12,440,2,'Welcome');\r\n"})
    EXPECT_NE(bytes.find(line), std::string::npos) << line;

  const test::CompileResult built = test::CompilePascalProgram(tools, folder.path(), "DEMO.PAS", bytes);
  ASSERT_TRUE(built.ok) << built.log;
  test::PascalProgramPane pane(tools);
  std::string start_error;
  ASSERT_TRUE(pane.Start(folder.path(), built.executable, &start_error)) << start_error;

  // The screen drawn, the two lines typed out in yellow, the program waiting at the first field.
  test::ExpectedScreen expected = test::ExpectedScreen::DrawnFrom(s.ed.design);
  expected.PutText(3, 12, "Welcome", 14, 0);
  expected.PutText(3, 13, "Hello there", 14, 0);
  ASSERT_TRUE(pane.WaitUntil([&](const test::PaneScreen& shown) { return expected.Differences(shown).empty(); },
                             10000))
      << expected.Differences(pane.Capture()).front();

  const std::string message = "Integer number expected. (Whole number no decimal place) --> ";
  pane.Type("12x");
  pane.PressEnter();
  ASSERT_TRUE(pane.WaitUntil(
      [&](const test::PaneScreen& shown) { return shown.RowText(25).rfind(message, 0) == 0; }, 10000))
      << pane.Capture().RowText(25);
  pane.Type("42");
  pane.PressEnter();
  pane.Type("3.5");
  pane.PressEnter();
  pane.Type("abc");
  pane.PressEnter();
  test::PaneScreen shown;
  ASSERT_TRUE(pane.WaitForExit(10000, &shown)) << shown.RowText(9);
  EXPECT_EQ(shown.RowText(5).substr(0, 20), "  Count:   42       ");  // the bad entry blanked
  EXPECT_EQ(shown.RowText(7).substr(0, 20), "  Price:   3.5      ");
  EXPECT_EQ(shown.RowText(9).substr(0, 14), "  Name:    abc");
  EXPECT_EQ(shown.RowText(9).substr(14, 5 * 3), "\u25A0\u25A0\u25A0\u25A0\u25A0");  // marks not typed over
  EXPECT_EQ(shown.RowText(25).find("Integer"), std::string::npos);  // cleared by the good entry
}

}  // namespace
}  // namespace velm
