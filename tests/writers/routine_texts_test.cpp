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
      {30, "   line := '';"},
      // Get_String drops keys without a character and keeps Enter out of the string.
      {35, "   if ch = #0 then"},
      {38, "      Ch := #0"},
      {40, "   if (ch <> #0) and (ch <> #8) and (ch <> #13) and (length(line) < lnth) then"},
      {54, "   until ch = (#13)"},
      {56, kSeparator},
      // The number routines read the whole entry, not its first five characters.
      {59, "   tempString:String80;"},
      // A whole number outside the integer's range is refused, not wrapped round.
      {60, "   code, wholeCode : integer;"},
      {68, "   val(tempString,whole,wholeCode);"},
      {75, "     write('Integer number expected. (Whole number no decimal place) --> ');"},
      {77, "     write('        ');"},
      {81, kSeparator},
      {84, "   tempString:String80;"},
      {96, "       write('Real number expected. Text is not allowed --> ');"},
      {98, "       write('        ');"},
      {101, "end;"},
  };
  for (const Case& c : input) EXPECT_EQ(kPascalInputSupportText[c.number - 1], c.line) << c.number;
  EXPECT_EQ(kPascalTeletypeText.front(), "Procedure Teletype(X,Y,Snd,Dly:Integer;Line:String80);");
  EXPECT_EQ(kPascalTeletypeText.back(), kSeparator);
}

}  // namespace
}  // namespace velm
