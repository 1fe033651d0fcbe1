// Input fields follow their cells: a block move takes them along (their statements rebuilt for
// the new place), a copy leaves them, an erase over a field's first cell removes it, and undo
// brings them back. Key scripts on the headless monitor; the design is saved with S and F and
// read back as the loader reads it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "commands/input_fields.h"
#include "files/design_file.h"
#include "support/headless_session.h"
#include "support/temp_folder.h"

namespace velm {

// Failures show the statements.
void PrintTo(const InputField& f, std::ostream* os) {
  *os << "{" << f.PascalSnippet << " | " << f.BasicSnippet << " | " << f.DbaseSnippet << " | "
      << f.PrologSnippet << "}";
}

namespace {

using test::HeadlessSession;
using test::KeysTo;
using test::Path;

struct Pos {
  int col, row;
};

// A String field NAME of 3 at 34,14 and an Integer field COUNT at 40,15, placed with I, and a
// Real field RATE at 10,20 outside the block the tests move. The cursor ends at 10,20.
std::string PlaceFields() {
  return KeysTo(34, 14) + "IsNAME{Enter}3{Enter}" + Path(34, 14, 40, 15) + "IiCOUNT{Enter}" +
         Path(40, 15, 10, 20) + "IrRATE{Enter}";
}

// From the cursor at `from`: Ctrl-K B at one corner, Ctrl-K K at the other, Ctrl-K C at the
// destination, the choice and Y.
std::string BlockKeys(Pos from, Pos begin, Pos end, Pos dest, char choice) {
  return Path(from.col, from.row, begin.col, begin.row) + "{Ctrl-K}B" +
         Path(begin.col, begin.row, end.col, end.row) + "{Ctrl-K}K" +
         Path(end.col, end.row, dest.col, dest.row) + "{Ctrl-K}C" + choice + "y";
}

std::vector<InputField> Fields(const Design& d) {
  std::vector<InputField> fields;
  for (int slot = 1; slot <= d.InputFieldCount; ++slot) fields.push_back(d.InputFields.Get(slot));
  return fields;
}

std::string Chars(const Design& d, int col, int row, int length) {
  std::string text;
  for (int c = col; c < col + length; ++c) text.push_back(static_cast<char>(d.CharGrid.Get(c, row)));
  return text;
}

const std::string kMarks(3, '\xFE');

class FieldMoves : public test::InTempFolder {
 protected:
  // The design as S and F save it and the loader reads it back.
  Design Saved() {
    s.Loop("Sdemo{Enter}F");
    const DesignFileRead read = ReadDesignFile(Read("DEMO.VSD"));
    EXPECT_TRUE(read.ok) << read.reason;
    return read.loaded.design;
  }

  HeadlessSession s;
};

TEST_F(FieldMoves, AMovedBlockTakesItsFieldsAlongAsIWouldPlaceThemThere) {
  s.Run(PlaceFields() + BlockKeys({10, 20}, {30, 13}, {45, 16}, {33, 17}, 'm'));
  const Design moved = Saved();
  // The same fields placed with I where the move put them: 3 columns right, 4 rows down.
  HeadlessSession placed;
  placed.Run(KeysTo(37, 18) + "IsNAME{Enter}3{Enter}" + Path(37, 18, 43, 19) + "IiCOUNT{Enter}" +
             Path(43, 19, 10, 20) + "IrRATE{Enter}");
  EXPECT_EQ(Fields(moved), Fields(placed.ed.design));
  ASSERT_EQ(moved.InputFieldCount, 3);
  EXPECT_EQ(moved.InputFields.Get(1).PascalSnippet, "Get_String(Stringvar,3,37,18);");
  EXPECT_EQ(moved.InputFields.Get(2).BasicSnippet, "X= 19:Y=43:GOSUB 56000: COUNT%=VAL(USER.STRING$)");
  EXPECT_EQ(moved.InputFields.Get(3).PascalSnippet, "GetRealVal(realvar,10,20);");  // not in the block
  // The marks went the same way.
  EXPECT_EQ(Chars(moved, 37, 18, 3), kMarks);
  EXPECT_EQ(Chars(moved, 34, 14, 3), "   ");
}

TEST_F(FieldMoves, ACopyLeavesTheFieldsWhereTheyWere) {
  s.Run(PlaceFields());
  const std::vector<InputField> before = Fields(s.ed.design);
  s.Loop(BlockKeys({10, 20}, {30, 13}, {45, 16}, {33, 17}, 'c'));
  const Design copied = Saved();
  EXPECT_EQ(Fields(copied), before);
  EXPECT_EQ(Chars(copied, 34, 14, 3), kMarks);  // the field's own marks
  EXPECT_EQ(Chars(copied, 37, 18, 3), kMarks);  // plain characters now
}

TEST_F(FieldMoves, AnEraseOverAFieldsFirstCellRemovesItAndUndoBringsItBack) {
  s.Run(PlaceFields());
  const std::vector<InputField> all = Fields(s.ed.design);
  // D over the second mark of NAME only: the field stays.
  s.Loop(Path(10, 20, 35, 14) + "d{Right}{Right}{Enter}y");
  EXPECT_EQ(Fields(s.ed.design), all);
  // D over NAME's first cell and COUNT's (an Integer field has no mark): both go, RATE moves up.
  s.Loop(Path(37, 14, 34, 14) + "d" + Path(34, 14, 40, 15) + "{Enter}y");
  EXPECT_EQ(Fields(Saved()), std::vector<InputField>{all[2]});
  // Undo brings the records back with the cells, redo takes them away again.
  s.Loop("{Ctrl-Z}");
  EXPECT_EQ(Fields(Saved()), all);
  EXPECT_EQ(s.ed.design.CharGrid.Get(34, 14), 254);
  s.Loop("{Ctrl-Y}");
  EXPECT_EQ(Fields(s.ed.design), std::vector<InputField>{all[2]});
}

TEST_F(FieldMoves, UndoAfterAMoveGivesBackTheFieldsAtTheirOldPlace) {
  s.Run(PlaceFields());
  const std::vector<InputField> before = Fields(s.ed.design);
  s.Loop(BlockKeys({10, 20}, {30, 13}, {45, 16}, {33, 17}, 'm'));
  ASSERT_NE(Fields(s.ed.design), before);
  s.Loop("{Ctrl-Z}");
  EXPECT_EQ(Fields(Saved()), before);
}

TEST_F(FieldMoves, AFieldWhoseFirstCellWouldLeaveTheGridGoesWithItsMarks) {
  s.Run(PlaceFields());
  const InputField rate = s.ed.design.InputFields.Get(3);
  // To column 76: NAME's first cell would land on column 80, past the paste's column 79,
  // COUNT's on column 86.
  s.Loop(BlockKeys({10, 20}, {30, 13}, {45, 16}, {76, 13}, 'm'));
  const Design moved = Saved();
  EXPECT_EQ(Fields(moved), std::vector<InputField>{rate});
  EXPECT_EQ(moved.CharGrid.Get(79, 14), 32);
}

TEST_F(FieldMoves, RecordsOffTheGridOrNotMadeByIAreNeitherMovedNorErased) {
  s.Start();
  Design& d = s.ed.design;
  d.HasInputFields = true;
  const std::vector<InputField> odd = {
      {"Get_String(Stringvar,3,0,14);", "X= 14:Y=0:GOSUB 50000: A$=USER.STRING$",
       "STORE SPACE(3) TO A\n\r@ 13,-1 GET A", "cursor(13,-1), readln(_),"},
      {"GetIntVal(integervar,81,14);", "LOCATE 14,81:INPUT A%", " STORE 0 TO A\n\r@ 13,80 GET A", ""},
      {"writeln('hand-written');", "", "", ""},
  };
  for (const InputField& field : odd) d.InputFields.Set(++d.InputFieldCount, field);
  // The whole screen moved one row down, then erased.
  s.Loop("{Ctrl-L}{Ctrl-K}B" + Path(1, 12, 79, 24) + "{Ctrl-K}K" + Path(79, 24, 1, 13) +
         "{Ctrl-K}Cmy");
  EXPECT_EQ(Fields(s.ed.design), odd);
  s.Loop(Path(1, 13, 1, 1) + "d" + Path(1, 1, 79, 24) + "{Enter}y");
  EXPECT_EQ(Fields(s.ed.design), odd);
}

TEST_F(FieldMoves, MovingABlockOntoItselfRenewsTheStatementsOfAnOlderVersion) {
  s.Start();
  Design& d = s.ed.design;
  d.HasInputFields = true;
  d.InputFieldCount = 2;
  // As an older version wrote them: INPUT in BASIC, 1-based dBASE and Prolog positions.
  d.InputFields.Set(1, {"GetIntVal(integervar,12,5);", "LOCATE 5,12:INPUT AGE%",
                        " STORE 0 TO AGE%\n\r@ 5,12 GET AGE%", "cursor(5,12), readint(_),"});
  d.InputFields.Set(2, {"Get_String(Stringvar,4,12,6);",
                        "X= 6:Y=12:STRING.LENGTH%=4:GOSUB 50000: CITY$=USER.STRING$",
                        "STORE SPACE(4) TO CITY\n\r@ 6,12 GET CITY", "cursor(6,12), Readln(_),"});
  s.Loop(KeysTo(10, 4) + "{Ctrl-K}B" + Path(10, 4, 20, 8) + "{Ctrl-K}K" + Path(20, 8, 10, 4) +
         "{Ctrl-K}Cmy");
  EXPECT_EQ(Fields(Saved()), (std::vector<InputField>{
                                 BuildInputField(FieldType::Integer, 12, 5, "AGE%", 0),
                                 BuildInputField(FieldType::String, 12, 6, "CITY", 4)}));
}

// Every field the I command builds, moved by nothing, is built again the same: type, length
// and name are all read back (a long name from the BASIC statement, where dBASE cut it
// shorter), whatever the length.
TEST(FieldMovesInPlace, EveryFieldTheICommandBuildsIsBuiltAgainTheSame) {
  for (const FieldType type : {FieldType::Integer, FieldType::Real, FieldType::String})
    for (const std::string& name :
         {std::string(), std::string("A"), std::string("city$"), std::string("two words"),
          std::string(60, 'v'), std::string(59, 'w') + "$"})
      for (const int length : {-7, 0, 5, 200}) {
        Design d;
        d.InputFieldCount = 1;
        const InputField field = BuildInputField(type, 79, 24, name, length);
        d.InputFields.Set(1, field);
        MoveInputFields(d, {79, 79, 24, 24}, 0, 0, {1, 79, 1, 24});
        ASSERT_EQ(d.InputFieldCount, 1);
        EXPECT_EQ(d.InputFields.Get(1), field) << name << " " << length;
        // A long name cut short in BASIC keeps its type's suffix (w is no string by default).
        if (type == FieldType::String && name.size() > 40) {
          EXPECT_NE(field.BasicSnippet.find("$=USER.STRING$"), std::string::npos) << name;
        }
      }
}

}  // namespace
}  // namespace velm
