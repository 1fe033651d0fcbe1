#include "writers/routine_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace velm {
namespace {

const std::string kShortSeparator = "{ " + std::string(41, '-') + " }";
const std::string kSeparator = "{ " + std::string(56, '-') + " }";

TEST(RoutineTexts, NoLineIsMissing) {
  // A short initializer list would leave empty entries behind.
  for (const std::string_view line : kPascalInputSupportText) EXPECT_FALSE(line.empty());
  for (const std::string_view line : kPascalTeletypeText) EXPECT_FALSE(line.empty());
}

TEST(RoutineTexts, LandmarkLines) {
  struct Case {
    std::size_t number;  // 1-based, as a reader of the program counts
    std::string line;
  };
  const Case input[] = {
      {1, "procedure Erase_Top_Line;"},
      {7, kShortSeparator},
      {12, " "},
      {19, "   tempString :='';"},
      {24, kSeparator},
      // A field never takes more cells than its row holds from its column.
      {25, "function Field_Room(Lnth,x,y:integer):integer;"},
      {30, "      Lnth := 81 - x;"},
      {32, "      Lnth := 80 - x;"},
      {42, "   line := '';"},
      // Every echo and the cursor are placed in the field, not left to follow the last write.
      {47, "      gotoxy(x+n,y)"},
      {49, "      gotoxy(x+n-1,y);"},
      // Keys without a character and control keys are dropped; Enter stays out of the entry.
      {51, "   if ch = #0 then"},
      {56, "   if (ch < ' ') and (ch <> #8) and (ch <> #13) then"},
      {58, "   if (ch <> #0) and (ch <> #8) and (ch <> #13) and (n < Lnth) then"},
      {68, "      gotoxy(x+n,y);"},
      {71, "   until ch = (#13)"},
      {76, "   Read_Field(Line,Lnth,x,y,#254)"},
      // The number routines read the field's 8 columns (fewer where its row ends).
      {81, "   tempString:String80;"},
      {85, "   room := Field_Room(8,xpos,ypos);"},
      {89, "   Read_Field(tempString,room,xpos,ypos,' ');"},
      // A whole number outside the integer's range is refused, not wrapped round.
      {92, "   val(tempString,whole,wholeCode);"},
      {99, "     write('Integer number expected. (Whole number no decimal place) --> ');"},
      {101, "     write('':room);"},
      {105, kSeparator},
      {115, "   Read_Field(tempString,room,xpos,ypos,' ');"},
      {122, "       write('Real number expected. Text is not allowed --> ');"},
      {124, "       write('':room);"},
      {127, "end;"},
  };
  for (const Case& c : input) EXPECT_EQ(kPascalInputSupportText[c.number - 1], c.line) << c.number;
  EXPECT_EQ(kPascalTeletypeText.front(), "Procedure Teletype(X,Y,Snd,Dly:Integer;Line:String80);");
  EXPECT_EQ(kPascalTeletypeText.back(), kSeparator);
}

}  // namespace
}  // namespace velm
