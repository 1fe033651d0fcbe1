#include "files/ascii_import.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "support/headless_session.h"
#include "support/temp_folder.h"
#include "support/unprivileged.h"

namespace velm {
namespace {

namespace fs = std::filesystem;
using test::HeadlessSession;

// ---- Reading the text ----------------------------------------------------------------------

struct TextCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> rows;  // the rows that hold something, from row 1
  int longest;
};

std::string Lines(int count, const std::string& line, const char* end = "\r\n") {
  std::string text;
  for (int i = 0; i < count; ++i) text += line + end;
  return text;
}

const std::vector<TextCase> kTextCases = {
    {"one line", "HELLO WORLD", {"HELLO WORLD"}, 11},
    {"CR LF ends", "AB\r\nCD\r\n", {"AB", "CD"}, 2},
    {"a lone CR ends", "AB\rCD", {"AB", "CD"}, 2},
    {"a lone LF ends", "AB\nCDE\n\nF", {"AB", "CDE", "", "F"}, 3},
    {"LF CR is two ends", "AB\n\rCD", {"AB", "", "CD"}, 2},
    {"100 characters keep 80", std::string(100, 'x') + "\r\nyz", {std::string(80, 'x'), "yz"}, 80},
    {"control bytes stay", "A\x01" "B\x07\x08\x1B" "C\x7F", {"A\x01" "B\x07\x08\x1B" "C\x7F"}, 8},
    {"a tab moves to the next multiple of 8", "A\tB\t\tC\r\n1234567\tD\r\n12345678\tE",
     {"A       B               C", "1234567 D", "12345678        E"}, 25},
    {"a tab near the end stops at 80", std::string(77, 'x') + "\tyz", {std::string(80, 'x').replace(77, 3, "   ")}, 80},
    {"26 ends the file", "AB\x1A" "CD\r\nEFGH", {"AB"}, 2},
    {"26 first", "\x1A" "ABC", {}, 0},
    {"empty", "", {}, 0},
    {"lines past 24 count only for the length",
     Lines(24, "row") + Lines(5, std::string(60, 'z')) + "last",
     std::vector<std::string>(24, "row"), 60},
};

TEST(AsciiText, ReadByTheTextFileRules) {
  for (const TextCase& c : kTextCases) {
    const AsciiText text = ReadAsciiText(c.bytes);
    AsciiText expected;
    for (std::size_t i = 0; i < c.rows.size(); ++i) expected.rows[i] = c.rows[i];
    expected.longest = c.longest;
    EXPECT_EQ(text, expected) << c.what;
  }
}

// Linux text in UTF-8 is decoded, each character placed as its code page 437 glyph; any
// file that is not valid UTF-8 with a multi-byte character is code page 437 bytes.
const std::vector<TextCase> kEncodingCases = {
    {"UTF-8 letters, box and arrow glyphs", "Caf\xC3\xA9 \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\r\n\xE2\x86\x92\xE2\x86\x90\xE2\x97\x99\xE2\x99\xAA",
     {"Caf\x82 \xC9\xCD\xBB", "\x1A\x1B\x0A\x0D"}, 8},
    {"plain ASCII", "Hello\r\nWorld", {"Hello", "World"}, 5},
    {"ASCII control codes are valid UTF-8 but no multi-byte text", "\x01\x02\x7F\x1F", {"\x01\x02\x7F\x1F"}, 4},
    {"CP437 bytes that form a multi-byte character read as it", "\xC3\xA9", {"\x82"}, 1},
    {"a Latin-1 byte makes it all CP437", "Caf\xE9 and Caf\xC3\xA9", {"Caf\xE9 and Caf\xC3\xA9"}, 14},
    {"an overlong form is invalid", "\xC0\xAF\xC3\xA9", {"\xC0\xAF\xC3\xA9"}, 4},
    {"a surrogate is invalid", "\xED\xA0\x80\xC3\xA9", {"\xED\xA0\x80\xC3\xA9"}, 5},
    {"a character cut off at the end is invalid", "\xC3\xA9\xE2\x94", {"\xC3\xA9\xE2\x94"}, 4},
    {"an invalid byte after line 24 still counts", Lines(30, "\xC3\xA9") + "\xFF",
     std::vector<std::string>(24, "\xC3\xA9"), 2},
    {"what follows a 26 does not count", "\xC3\xA9\x1A\xFF", {"\x82"}, 1},
    {"a byte order mark is no character", "\xEF\xBB\xBFHi \xE2\x95\x90", {"Hi \xCD"}, 4},
    {"a byte order mark before ASCII", "\xEF\xBB\xBF" "A\tB", {"A       B"}, 9},
    {"characters code page 437 lacks show as ?", "\xE2\x82\xAC" "5 \xE2\x9C\x93 \xC3\xA9", {"?5 ? \x82"}, 6},
};

TEST(AsciiText, Utf8TextIsDecodedAndAnythingElseIsCodePage437) {
  for (const TextCase& c : kEncodingCases) {
    const AsciiText text = ReadAsciiText(c.bytes);
    for (std::size_t i = 0; i < text.rows.size(); ++i)
      EXPECT_EQ(text.rows[i], i < c.rows.size() ? c.rows[i] : "") << c.what << ", line " << i + 1;
    EXPECT_EQ(text.longest, c.longest) << c.what;
  }
  EXPECT_EQ(ReadAsciiText(kEncodingCases.back().bytes).missing, 2u);
  EXPECT_EQ(ReadAsciiText(kEncodingCases.front().bytes).missing, 0u);
}

TEST(AsciiText, PiecesGiveTheSameAsTheWholeFile) {
  std::vector<TextCase> all = kTextCases;
  all.insert(all.end(), kEncodingCases.begin(), kEncodingCases.end());
  for (const TextCase& c : all) {
    const AsciiText whole = ReadAsciiText(c.bytes);
    for (std::size_t split = 0; split <= c.bytes.size(); ++split) {
      AsciiTextReader reader;
      reader.Feed(std::string_view(c.bytes).substr(0, split));
      reader.Feed(std::string_view(c.bytes).substr(split));
      EXPECT_EQ(reader.Result(), whole) << c.what << " split at " << split;
    }
  }
}

TEST(AsciiText, CompleteOnceNothingLaterCanCount) {
  AsciiTextReader reader;
  reader.Feed(Lines(24, "short"));
  EXPECT_FALSE(reader.Complete());  // a later line may still be longer
  reader.Feed(std::string(90, 'x'));
  EXPECT_FALSE(reader.Complete());  // a later UTF-8 character would make it UTF-8 text
  reader.Feed("\xFF");
  EXPECT_TRUE(reader.Complete());   // not UTF-8: the code page 437 reading is the result
  AsciiTextReader ended;
  ended.Feed("AB\x1A");
  EXPECT_TRUE(ended.Complete());
}

TEST(AsciiText, RandomBytesStayWithinTheScreen) {
  std::mt19937 random(10);
  std::string bytes(200000, '\0');
  for (char& c : bytes) c = static_cast<char>(random() % 256);
  bytes.erase(std::remove(bytes.begin(), bytes.end(), '\x1A'), bytes.end());
  const AsciiText text = ReadAsciiText(bytes);
  for (const std::string& row : text.rows) EXPECT_LE(row.size(), 80u);
  EXPECT_EQ(text.longest, 80);
}

// ---- The A command ---------------------------------------------------------------------------

// Each test runs in a folder of its own, where the typed names are looked up.
struct AsciiImport : test::InTempFolder {
  HeadlessSession s;

  void SetUp() override {
    InTempFolder::SetUp();
    s.Start();
  }

  void File(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }
  // A, the typed name and Enter, then `answers` (the merge and erase questions).
  void Import(const std::string& typed, const std::string& answers = "Y") {
    s.Loop("A" + typed + "{Enter}" + answers);
  }
  // Something drawn first: 'Z' in colour 3 on background 2 at (col, row).
  void Mark(int col, int row) {
    s.ed.design.CharGrid.Set(col, row, 'Z');
    s.ed.design.ForeGrid.Set(col, row, 3);
    s.ed.design.BackGrid.Set(col, row, 2);
  }
  std::string Text(int row, int col, int length) const {
    std::string text;
    for (int c = col; c < col + length; ++c)
      text.push_back(static_cast<char>(s.ed.design.CharGrid.Get(c, row)));
    return text;
  }
};

TEST_F(AsciiImport, MergedBlanksLeaveTheDesignAlone) {
  File("HELLO.ASC", "HELLO WORLD\r\n second");
  Mark(6, 1);
  Mark(1, 1);
  s.Loop("CT10{Enter}");  // light green text
  Import("HELLO");
  const Design& d = s.ed.design;
  EXPECT_EQ(Text(1, 1, 11), "HELLOZWORLD");
  EXPECT_EQ(d.ForeGrid.Get(1, 1), 10);
  EXPECT_EQ(d.BackGrid.Get(1, 1), 2);  // the background is not the import's
  EXPECT_EQ(d.ForeGrid.Get(6, 1), 3);
  EXPECT_EQ(d.ForeGrid.Get(7, 1), 10);
  EXPECT_EQ(d.CharGrid.Get(1, 2), 32);
  EXPECT_EQ(s.TextAt(2, 2, 6), "second");  // on the screen in the text colour
  EXPECT_EQ(s.Cell(2, 2).attr, 0x0A);
  EXPECT_EQ(d.Used, (UsedArea{1, 79, 1, 24}));
}

// The screen shows what the design now holds: the new characters in CurFore on each cell's own
// background, whatever background the console was left in by the commands before.
TEST_F(AsciiImport, TheScreenShowsTheCellsAsARedrawWould) {
  File("PAINT.ASC", "\r\nABCD\r\nEFGH");  // rows 2 and 3 (the loop clears row 1 afterwards)
  for (const char* argument : {"", "/M"}) {
    HeadlessSession t;
    t.Start(argument);
    t.ed.design.BackGrid.Set(2, 2, 2);
    t.ed.design.BackGrid.Set(3, 3, 8);
    // Light magenta on blue in force, and a cursor block on a red cell last drawn.
    t.Loop("CT13{Enter}CB1{Enter}" + test::Path(40, 12, 10, 5) + "CB4{Enter}");
    t.Loop("APAINT{Enter}Y");
    const ScreenMemory shown = t.screen;
    RedrawDesign(t.ed);
    for (int row = 2; row <= 3; ++row)
      for (int col = 1; col <= 4; ++col)
        EXPECT_EQ(shown.At(col, row), t.screen.At(col, row))
            << argument << " at " << col << "," << row;
  }
}

TEST_F(AsciiImport, LongLinesManyLinesTabsLineFeedsAndEndOfFile) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::pair<int, std::string>> rows;  // row, text from column 1
    int last_col;
  };
  const std::vector<Case> cases = {
      {"a 100-character line", std::string(99, 'a') + "b", {{1, std::string(80, 'a')}}, 80},
      {"30 lines", Lines(24, "r") + Lines(2, "x") + std::string(80, 'y') + "\r\nz",
       {{1, "r"}, {24, "r"}, {25, " "}}, 80},
      {"a tab", "A\tB", {{1, "A       B"}}, 79},
      {"LF line ends", "one\ntwo\nthree\n", {{1, "one"}, {2, "two"}, {3, "three"}, {4, " "}}, 79},
      {"26 in the middle", "AB\x1A" "CD\r\nEF", {{1, "AB "}, {2, " "}}, 79},
  };
  for (const Case& c : cases) {
    HeadlessSession fresh;
    fresh.Start();
    s.ed.design = fresh.ed.design;
    File("CASE.ASC", c.bytes);
    Import("CASE.ASC");
    for (const auto& [row, text] : c.rows)
      EXPECT_EQ(Text(row, 1, static_cast<int>(text.size())), text) << c.what << " row " << row;
    EXPECT_EQ(s.ed.design.Used, (UsedArea{1, static_cast<std::int16_t>(c.last_col), 1, 24}))
        << c.what;
  }
}

TEST_F(AsciiImport, DecliningTheMergeOffersTheErase) {
  File("NEW.ASC", "new");
  Mark(40, 5);
  s.Loop("{Right}{Right}");
  Import("NEW", "NY");
  EXPECT_EQ(Text(1, 1, 3), "new");
  EXPECT_EQ(s.ed.design.CharGrid.Get(40, 5), 32);
  EXPECT_EQ(s.ed.design.Used, (UsedArea{1, 79, 1, 24}));
  EXPECT_EQ(s.ed.state.CursorCol, 40);  // where the erase put it
  EXPECT_EQ(s.ed.state.CursorRow, 12);

  Mark(40, 5);
  Import("NEW", "NN");  // both declined: merged after all
  EXPECT_EQ(s.ed.design.CharGrid.Get(40, 5), 'Z');
  EXPECT_EQ(Text(1, 1, 3), "new");
}

TEST_F(AsciiImport, AMissingFileAsksNothingAndKeepsTheDesign) {
  Mark(40, 5);
  s.Loop("{F10}{Right}");  // Draw mode, at 41, 12
  const Design before = s.ed.design;
  s.Loop("AMISSING{Enter}");
  EXPECT_EQ(s.monitor.Bells(), 1);
  EXPECT_GE(s.monitor.Now(), 2000);
  EXPECT_EQ(s.ed.design.CharGrid, before.CharGrid);
  EXPECT_EQ(s.ed.design.Used, (UsedArea{1, 79, 1, 24}));
  EXPECT_TRUE(s.ed.state.CursorMode);
  EXPECT_EQ(s.ed.state.CursorCol, 41);

  // The message is held before the loop clears it.
  HeadlessSession t;
  t.Start();
  t.monitor.AddKeys("AMISSING{Enter}");
  try {
    RunCommandPass(t.ed);
  } catch (const KeyScriptExhausted&) {
  }
  EXPECT_EQ(t.Row(1).substr(0, 26), "File MISSING.ASC not found");

  // A long name gives way from its front, so the message stays on row 1 and is seen whole.
  HeadlessSession l;
  l.Start();
  const std::string name = "FOLDER/" + std::string(60, 'n') + "-LAST";
  l.monitor.AddKeys("A" + name + "{Enter}");
  try {
    RunCommandPass(l.ed);
  } catch (const KeyScriptExhausted&) {
  }
  EXPECT_EQ(l.Row(1), "File ..." + std::string(51, 'n') + "-LAST.ASC not found. ");
}

TEST_F(AsciiImport, TheDefaultExtensionAndTheNameAsTyped) {
  File("notes.asc", "from asc");  // found in any letter case
  File("NOTES.TXT", "from txt");
  File("DIR.ASC", "");
  fs::remove(folder_ / "DIR.ASC");
  fs::create_directory(folder_ / "DIR.ASC");
  Import("NOTES");
  EXPECT_EQ(Text(1, 1, 8), "from asc");
  Import("NOTES.TXT");
  EXPECT_EQ(Text(1, 1, 8), "from txt");
  Import("NOTES.ASC.OLD");  // missing
  EXPECT_EQ(s.ed.design.Used, (UsedArea{1, 79, 1, 24}));
  const int bells = s.monitor.Bells();
  Import("DIR", "");  // a folder is no file to import
  EXPECT_EQ(s.monitor.Bells(), bells + 1);
  EXPECT_EQ(Text(1, 1, 8), "from txt");
  EXPECT_EQ(s.ed.state.ProgramName, "DIR");
}

TEST_F(AsciiImport, TheCursorComesBackInCursorMode) {
  File("X.ASC", Lines(24, std::string(79, 'x')));
  s.Loop("{F10}{Left}{Up}{Up}");  // Draw mode at 39, 10
  Import("X");
  EXPECT_TRUE(s.ed.state.CursorMode);
  EXPECT_EQ(s.ed.state.CursorCol, 39);
  EXPECT_EQ(s.ed.state.CursorRow, 10);
  EXPECT_EQ(s.Cell(39, 10), (ScreenCell{219, 0x0E}));  // the cursor block, shown afterwards
  EXPECT_EQ(s.ed.design.CharGrid.Get(39, 10), 'x');
  EXPECT_EQ(s.TextAt(67, 25, 11), "Cursor mode");
}

TEST_F(AsciiImport, ALastColumnOf80Stays) {
  File("SHORT.ASC", "ab");
  s.ed.design.Used = UsedArea{1, 80, 1, 25};
  Import("SHORT");
  EXPECT_EQ(s.ed.design.Used, (UsedArea{1, 80, 1, 24}));
}

TEST_F(AsciiImport, AnUnreadableFileSaysWhyAndKeepsTheDesign) {
  File("LOCKED.ASC", "secret");
  fs::permissions(folder_ / "LOCKED.ASC", fs::perms::none);
  Mark(3, 3);
  // Root reads every file: the import runs as an ordinary user.
  test::AsUnprivilegedUser(folder_, [&] {
    s.monitor.AddKeys("ALOCKED{Enter}");
    try {
      RunCommandPass(s.ed);
    } catch (const KeyScriptExhausted&) {
    }
    EXPECT_EQ(s.monitor.Bells(), 1);
    EXPECT_EQ(s.Row(1).substr(0, 41), "Cannot read LOCKED.ASC: Permission denied");
    EXPECT_EQ(Text(1, 1, 6), "      ");  // the message is not drawn into the design
    EXPECT_EQ(s.ed.design.CharGrid.Get(3, 3), 'Z');
  });
}

TEST_F(AsciiImport, AHugeFileIsReadWithinTheLimits) {
  // 100 MB of zero bytes without one line end (a sparse file, so the test stays quick).
  {
    const int fd = ::open((folder_ / "HUGE.ASC").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 100 << 20), 0);
    ::close(fd);
  }
  File("MANY.ASC", Lines(200000, "line") + std::string(200, 'q'));
  Import("HUGE");
  EXPECT_EQ(Text(1, 1, 80), std::string(80, '\0'));
  EXPECT_EQ(s.ed.design.CharGrid.Get(1, 2), 32);
  EXPECT_EQ(s.ed.design.Used, (UsedArea{1, 80, 1, 24}));
  Import("MANY");
  EXPECT_EQ(Text(24, 1, 5), "line ");
}

}  // namespace
}  // namespace velm
