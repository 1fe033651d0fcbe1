/*
 * Checks the JSON form of a design in both directions, as DesignJsonBytes writes it and
 * ReadDesignFile takes it back. One synthetic design, dense in awkward values, is round-tripped
 * beside the fixtures, inspected as text, damaged one way at a time, and finally loaded into an
 * editor session by keystrokes. The UTF-8 decoder is tested on its own, apart from any design.
 */
#include "files/design_json.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "platform/cp437.h"
#include "support/headless_session.h"
#include "support/save_session.h"
#include "support/temp_folder.h"

namespace velm {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every cell code and colour pair there is, a field and a teletype line.
Design EveryCellDesign() {
  Design d;
  ResetDesign(d);
  // Codes fill 80 columns a row: 79 lands at column 80 of row 1, 80 at column 1 of row 2, and 255
  // at column 16 of row 4. The foreground falls by one as the code rises, so no two neighbours
  // here share a colour pair and each cell becomes a run of its own.
  for (int i = 0; i < 256; ++i) {
    const int col = i % 80 + 1, row = i / 80 + 1;
    d.CharGrid.Set(col, row, static_cast<std::uint8_t>(i));
    d.ForeGrid.Set(col, row, static_cast<std::uint8_t>(255 - i));
    d.BackGrid.Set(col, row, static_cast<std::uint8_t>(i % 16));
  }
  d.CharGrid.Set(80, 25, 0);  // a 0 in the last cell is told from a blank
  d.ForeGrid.Set(80, 25, 31);
  d.Used = {1, 80, 1, 25};
  d.CurFore = 200;
  d.CurBack = 9;
  d.DrawChar = 177;
  d.HasInputFields = true;
  // The leading space, the \n\r pair and the byte 0x82 (é in code page 437, but not valid UTF-8 by
  // itself) show whether field strings survive escaping and conversion byte for byte.
  d.InputFields.Set(1, {"Get_String(n\x82me,3,34,14);", "LOCATE 14,34:GOSUB 50000", " STORE SPACE(3) TO name\n\r@ 14,34 GET name",
                        "cursor(14,34), readln(_),"});
  d.InputFieldCount = 1;
  d.HasTeletype = true;
  d.Teletypes.Set(1, {10, 5, 880, 60, 0, "H\x01LL\xDB"});
  d.TeletypeCount = 1;
  return d;
}

// Only bytes are handed over, no file name, so the reader has to recognise the JSON by its
// content.
DesignFileRead RoundTrip(const Design& design) { return ReadDesignFile(DesignJsonBytes(design)); }

TEST(DesignJson, EveryDesignFixtureAndEveryCellComeBackExactly) {
  std::vector<std::pair<std::string, Design>> designs = {{"every cell", EveryCellDesign()}};
  for (const char* folder : {"design_file", "app"})
    for (const auto& entry : fs::directory_iterator(fs::path(VELM_FIXTURES) / folder)) {
      const DesignFileRead read = ReadDesignFile(Bytes(entry.path()));
      if (read.ok) designs.emplace_back(entry.path().filename().string(), read.loaded.design);
    }
  // The synthetic design counts as one, so at least seven fixtures must have been readable.
  ASSERT_GE(designs.size(), 8u);
  for (const auto& [name, design] : designs) {
    const DesignFileRead back = RoundTrip(design);
    ASSERT_TRUE(back.ok) << name << ": " << back.reason;
    EXPECT_TRUE(back.loaded.design == design) << name;
    EXPECT_TRUE(back.loaded.HoldsDrawChar);
    // Writing the design read back must give the same bytes, so loading and saving an unchanged
    // design leaves no difference in the file.
    EXPECT_EQ(DesignJsonBytes(back.loaded.design), DesignJsonBytes(design)) << name;
  }
}

TEST(DesignJson, RowsReadAsTextAndColourRuns) {
  const std::string text = DesignJsonBytes(EveryCellDesign());
  const Json json = Json::parse(text);
  EXPECT_EQ(json["format"], "velmscreen design");
  EXPECT_EQ(json["version"], 1);
  EXPECT_EQ(json["draw_char"], "▒");
  const Json& first = json["rows"][0];
  EXPECT_EQ(first["row"], 1);
  std::string expected_text = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼ !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNO";
  // The literal starts with a space as a placeholder for code 0. A NUL typed there would end the
  // literal when it is converted to std::string, leaving an empty string. Row 1 holds codes 0 to
  // 79, hence the end at "O".
  expected_text.replace(0, 1, std::string(1, '\0'));
  EXPECT_EQ(first["text"].get<std::string>(), expected_text);
  // Cell 1 has foreground 255 - 0 and background 0, cell 2 has 254 and 1, so the first run is one
  // column long. An ordered_json compares members in sequence, so their order is checked too.
  EXPECT_EQ(first["colours"][0], Json({{"col", 1}, {"length", 1}, {"fore", 255}, {"back", 0}}));
  EXPECT_EQ(json["rows"].size(), 5u) << "rows 1 to 4 and 25; the fresh rows 5 to 24 are left out";
  // One row, one field, one line a line of the file, so that a change diffs as one line.
  EXPECT_NE(text.find("\n    {\"row\":2,"), std::string::npos);
  // The doubled backslashes look for the escapes as they stand in the file, not for the control
  // characters they mean.
  EXPECT_NE(text.find("\"dbase\":\" STORE SPACE(3) TO name\\n\\r@ 14,34 GET name\""), std::string::npos);
}

// Each damage with the path it is named by.
TEST(DesignJson, ABadDesignIsRefusedWithTheMembersPathAndWhy) {
  const std::string good = DesignJsonBytes(EveryCellDesign());
  // Each call parses the good text afresh, so a case carries only its own damage.
  const auto changed = [&](auto change) {
    Json json = Json::parse(good);
    change(json);
    return json.dump();
  };
  // Each reason follows from the shape of row 1. Its runs are one cell long, so moving the second
  // to column 5 leaves a gap after column 1, and dropping the last leaves the end at 79. Text is
  // measured in characters: 79 x's and a € are 82 bytes but pass the length check, and fail on the
  // € instead. The 101 fields are copies of a teletype line, yet the count is what gets reported.
  const struct {
    std::string bytes;
    std::string reason;
  } cases[] = {
      {"{\"format\": ", "not valid JSON: parse error at line 1, column 12"},
      {"{\"format\": 1e999}", "not valid JSON: number overflow parsing '1e999'"},
      {changed([](Json& j) { j.erase("used_area"); }), "/used_area is missing"},
      {changed([](Json& j) { j["version"] = 2; }), "/version is 2; this program reads version 1"},
      {changed([](Json& j) { j["has_teletype"] = 1; }), "/has_teletype is not true or false"},
      {changed([](Json& j) { j["rows"][1]["row"] = 26; }), "/rows/1/row is 26, outside 1 to 25"},
      {changed([](Json& j) { j["rows"][1]["row"] = 1; }), "/rows/1/row row 1 is given twice"},
      {changed([](Json& j) { j["rows"][0]["text"] = "short"; }), "/rows/0/text has 5 characters, not 80"},
      {changed([](Json& j) { j["rows"][0]["text"] = std::string(79, 'x') + "€"; }),
       "/rows/0/text character 80 (U+20AC) is not in code page 437"},
      {changed([](Json& j) { j["rows"][0]["colours"][1]["col"] = 5; }),
       "/rows/0/colours/1/col is 5, the run before ends at column 1"},
      {changed([](Json& j) { j["rows"][0]["colours"].erase(j["rows"][0]["colours"].size() - 1); }),
       "/rows/0/colours the runs end at column 79, not 80"},
      {changed([](Json& j) { j["rows"][0]["colours"][0]["fore"] = "red"; }), "/rows/0/colours/0/fore is not a whole number"},
      // A cell background a design file cannot keep (it reads 16 and up as 0) would be lost
      // at the first save.
      {changed([](Json& j) { j["rows"][0]["colours"][0]["back"] = 16; }),
       "/rows/0/colours/0/back is 16, outside 0 to 15"},
      {changed([](Json& j) { j["teletype_lines"][0]["delay"] = 40000; }),
       "/teletype_lines/0/delay is 40000, outside 0 to 32767"},
      {changed([](Json& j) { j["input_fields"][0].erase("prolog"); }), "/input_fields/0/prolog is missing"},
      {changed([](Json& j) { j["input_fields"] = Json::array(); for (int i = 0; i < 101; ++i) j["input_fields"].push_back(j["teletype_lines"][0]); }),
       "/input_fields has 101 fields, at most 100"},
      {changed([](Json& j) { j["used_area"]["last_col"] = 81; }), "/used_area/last_col is 81, outside 0 to 80"},
      {"{\"format\": \"velmscreen design\", \"text\": \"\xC3\x28\"}", "not valid JSON: parse error"},
      {"{\"format\": \"velmscreen design\", \"version\": 1, \"used_area\": [1]}",
       "/used_area is not an object"},
  };
  for (const auto& c : cases) {
    const DesignFileRead read = ReadDesignFile(c.bytes);
    EXPECT_FALSE(read.ok) << c.reason;
    // Only the start is compared, so a case may stop at "parse error" and leave out the JSON
    // library's own wording after it.
    EXPECT_EQ(read.reason.substr(0, c.reason.size()), c.reason);
    EXPECT_TRUE(read.loaded.design == LoadedDesign{}.design) << "nothing of a refused file is kept";
  }
}

TEST(Utf8, DecodesValidTextAndRefusesTheRest) {
  EXPECT_EQ(DecodeUtf8("Caf\xC3\xA9 \xE2\x95\x94"), std::u32string(U"Café ╔"));
  EXPECT_EQ(DecodeUtf8("\xF0\x9F\x98\x80"), std::u32string(U"\U0001F600"));
  // Empty text is a success with no characters, which must stay distinct from a refusal.
  EXPECT_EQ(DecodeUtf8(""), std::u32string());
  // In order: a lone continuation byte, a lead byte cut off, a lead with a wrong follower, "/"
  // overlong in two and in three bytes, the surrogate U+D800, U+110000 just past the Unicode
  // limit, a three-byte form cut short, and a byte UTF-8 never uses.
  for (const char* bad : {"\x80", "\xC3", "\xC3\x28", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80",
                          "\xF4\x90\x80\x80", "\xE2\x95", "\xFF"})
    EXPECT_FALSE(DecodeUtf8(bad)) << bad;
}

// L reads a JSON design back into the editor, and refuses a damaged one leaving all as it was.
class JsonLoad : public test::InTempFolder {};

TEST_F(JsonLoad, LLoadsAJsonDesignAndRefusesADamagedOne) {
  test::RecordingSession s;
  s.Start();
  const Design design = EveryCellDesign();
  std::ofstream("menu.json", std::ios::binary) << DesignJsonBytes(design);
  // The key follows the load within one script, so the painted cell can only show 177 on
  // background 9 if both values came from the file.
  s.Loop("Lmenu.json{Enter}{Scan-68}");  // F10 then tells the draw character by painting
  Design expected = design;
  expected.CurFore = 14;  // a load ends in the text colour 14
  expected.CharGrid.Set(40, 12, 177);  // painted by F10 with the loaded draw character
  expected.ForeGrid.Set(40, 12, 14);
  expected.BackGrid.Set(40, 12, 9);
  EXPECT_TRUE(s.ed.design.CharGrid == expected.CharGrid);
  EXPECT_TRUE(s.ed.design.ForeGrid == expected.ForeGrid);
  EXPECT_TRUE(s.ed.design.BackGrid == expected.BackGrid);
  EXPECT_TRUE(s.ed.design.Teletypes == expected.Teletypes);
  EXPECT_TRUE(s.ed.design.InputFields == expected.InputFields);
  EXPECT_EQ(s.ed.design.DrawChar, 177);
  // The painted character must reach the screen as well as the design.
  EXPECT_EQ(s.Cell(40, 12).ch, 177);

  // Format and version are right here, so the refusal comes from the first missing member and not
  // from failing to recognise the file.
  std::ofstream("bad.json", std::ios::binary) << "{\"format\": \"velmscreen design\", \"version\": 1}";
  // Taken after the good load, so the comparison shows that a refusal keeps the loaded design and
  // does not reset it to a fresh one.
  const Design before = s.ed.design;
  s.Loop("Lbad.json{Enter}");
  EXPECT_TRUE(s.monitor.ShownInOrder({"Cannot load BAD.JSON: /used_area is missing"}));
  EXPECT_TRUE(s.ed.design == before);
}

}  // namespace
}  // namespace velm
