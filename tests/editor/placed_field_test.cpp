/*
 * Checks that input fields, stored as generated program lines, can be turned back into type,
 * position, length and name. The first test sends fields through BuildInputField and
 * ReadPlacedField and refuses lines of another form; the second runs a whole table through
 * DesignFields, which gives each field an identifier of its own.
 */
#include "editor/placed_field.h"

#include <gtest/gtest.h>

#include "commands/input_fields.h"

namespace velm {
namespace {

// The fields the I command builds read back as they were made.
TEST(PlacedField, FieldsReadBackAsTheICommandBuildsThem) {
  const struct {
    FieldType type;
    int col, row, length;
    const char* name;
    int expected_length;
  } cases[] = {
      {FieldType::String, 34, 14, 10, "name", 10},
      {FieldType::String, 75, 3, 10, "city", 6},  // cut to what the row holds
      {FieldType::Integer, 12, 5, 0, "count", 8},
      {FieldType::Real, 76, 24, 0, "price", 5},
      {FieldType::String, 1, 1, 200, "a_very_long_variable_name_that_the_snippets_shorten", 80},
  };
  // The length is cut at column 80: from column 75, 80 - 75 + 1 = 6 cells remain of the 10 asked
  // for. stated_length keeps the uncut number for strings and is 0 for the other types.
  for (const auto& c : cases) {
    const auto placed = ReadPlacedField(BuildInputField(c.type, c.col, c.row, c.name, c.length));
    ASSERT_TRUE(placed) << c.name;
    EXPECT_EQ(placed->type, c.type);
    EXPECT_EQ(placed->col, c.col);
    EXPECT_EQ(placed->row, c.row);
    EXPECT_EQ(placed->length, c.expected_length);
    EXPECT_EQ(placed->stated_length, c.type == FieldType::String ? c.length : 0);
    // The name may come back shortened, so it need only be a prefix of the one given.
    EXPECT_EQ(std::string(c.name).rfind(placed->name, 0), 0u) << placed->name;
  }
  EXPECT_FALSE(ReadPlacedField({"writeln('hand made');", "", "", ""}));
  EXPECT_FALSE(ReadPlacedField({"GetIntVal(integervar,90,5);", "", "", ""})) << "off the grid";
  EXPECT_FALSE(ReadPlacedField({"GetIntVal(integervar,9);", "", "", ""}));
}

TEST(PlacedField, EveryFieldGetsOneIdentifierForEveryWriter) {
  Design d;
  const char* names[] = {"name", "name", "2nd", "first name", "int", "caf\x82", ""};
  for (const char* name : names) {
    const int row = ++d.InputFieldCount;
    d.InputFields.Set(row, BuildInputField(FieldType::String, 1, row, name, 5));
  }
  // A record that does not read as a field is skipped: eight records give seven identifiers.
  d.InputFields.Set(++d.InputFieldCount, {"not a field", "", "", ""});
  std::vector<std::string> identifiers;
  for (const PlacedField& f : DesignFields(d)) identifiers.push_back(f.identifier);
  EXPECT_EQ(identifiers, (std::vector<std::string>{"name", "name_2", "_2nd", "first_name", "int_", "caf_",
                                                   "Stringvar"}));
}

}  // namespace
}  // namespace velm
