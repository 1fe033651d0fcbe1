// The command-line export, run as the real binary: each format's file compared byte for byte
// with what the editor's Save menu writes for the same design on the headless monitor, the
// picture compared pixel for pixel with what the ansilove command draws, and the exit
// statuses, messages and outputs of the command line.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <set>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/export.h"
#include "files/design_file.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "support/headless_session.h"
#include "support/pascal_program.h"
#include "support/png_pixels.h"
#include "support/tmux_pane.h"
#include "writers/ansi_utf8.h"
#include "writers/picture.h"
#include "writers/writer_table.h"
#include "writers/writer_test_support.h"

namespace velm {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string Fixture(const std::string& relative) { return std::string(VELM_FIXTURES) + "/" + relative; }

struct BinaryRun {
  int status = -1;
  std::string out, err;
};

// The binary with these arguments, run in `folder`, its standard output and error apart;
// `temp` (when given) is its TMPDIR.
BinaryRun RunVelm(const std::string& folder, const std::vector<std::string>& args, const std::string& temp = "") {
  std::string command = "cd " + testing::ShellQuote(folder) + " && exec ";
  if (!temp.empty()) command += "env TMPDIR=" + testing::ShellQuote(temp) + " ";
  command += testing::ShellQuote(VELM_BINARY);
  for (const std::string& arg : args) command += " " + testing::ShellQuote(arg);
  command += " >.stdout 2>.stderr";
  const testing::CommandResult result = testing::RunCommand({"/bin/sh", "-c", command});
  BinaryRun run;
  run.status = result.status;
  run.out = ReadFile(folder + "/.stdout");
  run.err = ReadFile(folder + "/.stderr");
  fs::remove(folder + "/.stdout");
  fs::remove(folder + "/.stderr");
  return run;
}

// The regular files of a folder, by name.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs the test with `folder` as the current folder, as the editor's files go there.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::string& folder) : old_(fs::current_path()) { fs::current_path(folder); }
  ~CurrentFolder() {
    std::error_code ignored;
    fs::current_path(old_, ignored);
  }

 private:
  fs::path old_;
};

// ---------------------------------------------------------------------------------------
// Export against the Save menu.

struct FormatRow {
  std::string format;
  std::vector<std::string> options;  // added to the export's command line
  std::string cursor_keys;           // typed in the editor after the load, before S
  std::string menu_keys;             // the Save menu's key and the answers to its questions
  bool utf8 = false;                 // the editor's design written in UTF-8 (BuildAnsiUtf8File)
  std::string only_design;           // when set, the one design of the row
};

// One row per format and per option that changes a writer's answer.
const std::vector<FormatRow>& FormatRows() {
  static const std::vector<FormatRow> rows = {
      {"pascal", {}, "", "PYY", false, ""},
      {"pascal", {"--no-color", "--no-fast-screens"}, "", "PNN", false, ""},
      {"pascal", {"--no-fast-screens"}, "", "PYN", false, ""},
      {"basic", {}, "", "B", false, ""},
      {"c", {}, "", "C", false, ""},
      {"asm", {}, "", "M", false, ""},
      {"dbase", {}, "", "DY", false, ""},
      {"dbase", {"--no-color"}, "", "DN", false, ""},
      {"prolog", {}, "", "L", false, ""},
      {"ansi", {}, "", "EY", false, ""},
      {"ansi", {"--no-clear-screen"}, "", "EN", false, ""},
      {"ascii", {}, "", "A", false, ""},
      {"ncurses", {}, "", "N", false, ""},
      {"python", {}, "", "Y", false, ""},
      {"ansi-utf8", {}, "", "EY", true, ""},
      {"ansi-utf8", {"--no-clear-screen"}, "", "EN", true, ""},
      // The cursor moved inside the design's used area (so the area stays as it is) before
      // the editor saves: the export, which leaves it where the load put it, gives the same
      // program, since no writer's colours depend on the cursor.
      {"pascal", {}, test::Path(40, 12, 15, 12), "PYY", false, "app/SPAN.VSD"},
      {"basic", {}, test::Path(40, 12, 15, 12), "B", false, "app/SPAN.VSD"},
  };
  return rows;
}

const std::vector<std::string> kDesigns = {
    "app/PALETTE.VSD",
    "app/SPAN.VSD",
    "design_file/golden.VSD",
    "design_file/teletype_two_lines.VSD",
    "design_file/teletype_col_0.VSD",
    "design_file/backgrounds_8_to_15.VSD",
    "design_file/flags_2_and_minus_1.VSD",
    "design_file/truncated.VSD",
};

std::string Stem(const std::string& path) { return fs::path(path).stem().string(); }

struct Written {
  std::string name;
  std::string bytes;
};

// What the editor writes: L and the design's name, the cursor keys, S and the same name,
// then the row's menu keys, on the headless monitor in a folder holding only the design.
Written SavedByEditor(const std::string& design, const FormatRow& row) {
  TempFolder folder("velm-editor");
  const std::string name = fs::path(design).filename().string();
  fs::copy_file(Fixture(design), folder.path() + "/" + name);
  CurrentFolder here(folder.path());
  test::HeadlessSession session;
  session.Run("L" + Stem(design) + "{Enter}" + row.cursor_keys + "S" + Stem(design) + "{Enter}" + row.menu_keys);
  for (const std::string& file : FilesIn(folder.path())) {
    if (file == name) continue;
    if (row.utf8) return {file, BuildAnsiUtf8File(session.ed.design, row.menu_keys == "EY").bytes};
    return {file, ReadFile(folder.path() + "/" + file)};
  }
  return {"<nothing written>", {}};
}

// What the export writes, under the name it chooses beside the design.
Written Exported(const std::string& design, const FormatRow& row) {
  TempFolder folder("velm-export");
  const std::string name = fs::path(design).filename().string();
  fs::copy_file(Fixture(design), folder.path() + "/" + name);
  std::vector<std::string> args = {"--export", row.format};
  args.insert(args.end(), row.options.begin(), row.options.end());
  args.push_back(name);
  const BinaryRun run = RunVelm(folder.path(), args);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  for (const std::string& file : FilesIn(folder.path()))
    if (file != name) return {file, ReadFile(folder.path() + "/" + file)};
  return {"<nothing written>", {}};
}

// One test per row of the table, so that the rows run side by side.
class ExportEquivalence : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ExportEquivalence, IsByteForByteWhatTheSaveMenuWrites) {
  const FormatRow& row = FormatRows()[GetParam()];
  for (const std::string& design : kDesigns) {
    if (!row.only_design.empty() && design != row.only_design) continue;
    SCOPED_TRACE(design);
    const Written editor = SavedByEditor(design, row);
    const Written exported = Exported(design, row);
    EXPECT_EQ(exported.name, editor.name);
    EXPECT_FALSE(editor.bytes.empty());
    EXPECT_TRUE(exported.bytes == editor.bytes)
        << "the export differs from the Save menu's file (" << exported.bytes.size() << " bytes against "
        << editor.bytes.size() << ")";
  }
}

// The row's format and options as a test name: pascal_no_color_no_fast_screens.
std::string RowName(const ::testing::TestParamInfo<std::size_t>& info) {
  const FormatRow& row = FormatRows()[info.param];
  std::string name = row.format;
  for (const std::string& option : row.options) name += "_" + option;
  if (!row.cursor_keys.empty()) name += "_cursor_moved";
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  std::string squeezed;
  for (const char c : name)
    if (c != '_' || (!squeezed.empty() && squeezed.back() != '_')) squeezed.push_back(c);
  return squeezed;
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, ExportEquivalence, ::testing::Range<std::size_t>(0, FormatRows().size()),
                         RowName);

// Every format that the Save menu offers too has a row above; the export's own (the picture,
// the web page, the JSON design, whose Save-menu counterpart is the design file) have none.
TEST(ExportTest, EveryFormatHasARowInTheEquivalenceTable) {
  for (const WriterRow& writer : Writers()) {
    const std::set<std::string_view> export_only = {"png", "html", "json"};
    if (writer.export_name.empty() || export_only.count(writer.export_name) != 0) continue;
    const bool listed = std::any_of(FormatRows().begin(), FormatRows().end(),
                                    [&](const FormatRow& row) { return row.format == writer.export_name; });
    EXPECT_TRUE(listed) << writer.export_name;
  }
}

// ---------------------------------------------------------------------------------------
// ANSI and text art: the export imports it as L and A would and writes it in any format.

struct ArtRow {
  const char* file;      // the input, in the folder as it stands
  std::string bytes;
  std::string import;    // the editor's keys that import it
  const char* format;
  std::string menu_keys;  // the Save menu's keys for that format
  std::vector<std::string> options;  // the export's options that answer as those keys do
};

TEST(ExportTest, AnAnsiOrTextFileIsExportedAsTheEditorImportsAndSavesIt) {
  const std::string ansi_cp437 = "\x1b[2J\x1b[1;33;44mHello \x1b[5;31mblink\x1b[0m\r\n\xc9\xcd\xcd\xbb\r\n";
  const std::string ansi_utf8 = "\x1b[32mCaf\xc3\xa9 \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 \xe2\x86\x90 Back\r\n";
  const std::string text_utf8 = "Caf\xc3\xa9 \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\n\tTabbed\nline three\n";
  const std::string text_cp437 = "\xc9\xcd\xbb plain\r\n";
  const ArtRow rows[] = {
      {"art.ans", ansi_cp437, "Lart.ans{Enter}", "pascal", "PYY", {}},
      {"art.ans", ansi_cp437, "Lart.ans{Enter}", "basic", "B", {}},
      {"utf8.ans", ansi_utf8, "Lutf8.ans{Enter}", "c", "C", {}},
      {"utf8.ans", ansi_utf8, "Lutf8.ans{Enter}", "ansi", "EN", {"--no-clear-screen"}},
      {"notes.txt", text_utf8, "Anotes.txt{Enter}Y", "pascal", "PYN", {"--no-fast-screens"}},
      {"dos.asc", text_cp437, "Ados.asc{Enter}Y", "dbase", "DY", {}},
  };
  for (const ArtRow& row : rows) {
    SCOPED_TRACE(std::string(row.file) + " as " + row.format);
    const std::string stem = Stem(row.file);
    std::string saved;
    {
      TempFolder folder("velm-art-editor");
      std::ofstream(folder.path() + "/" + row.file, std::ios::binary) << row.bytes;
      CurrentFolder here(folder.path());
      test::HeadlessSession session;
      // Saved into a folder of its own, so that no output takes the input's place; the
      // program's name is still the file's own.
      fs::create_directory(folder.path() + "/out");
      session.Run(row.import + "Sout/" + stem + "{Enter}" + row.menu_keys);
      for (const std::string& file : FilesIn(folder.path() + "/out"))
        saved = ReadFile(folder.path() + "/out/" + file);
    }
    TempFolder folder("velm-art-export");
    std::ofstream(folder.path() + "/" + row.file, std::ios::binary) << row.bytes;
    std::vector<std::string> args = {"--export", row.format, "-o", "-", row.file};
    args.insert(args.end(), row.options.begin(), row.options.end());
    const BinaryRun run = RunVelm(folder.path(), args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(saved.empty());
    EXPECT_TRUE(run.out == saved) << "the export differs from the editor's file (" << run.out.size()
                                  << " bytes against " << saved.size() << ")";
  }
}

// The output beside the design is found in any letter case, as the editor's save finds it:
// an existing back.pas is replaced, not joined by a BACK.PAS, and a lower-case picture is
// its own output.
TEST(ExportTest, TheOutputBesideTheDesignIsFoundInAnyLetterCase) {
  TempFolder folder("velm-export-case");
  fs::copy_file(Fixture("app/PALETTE.VSD"), folder.path() + "/BACK.VSD");
  std::ofstream(folder.path() + "/back.pas") << "old";
  const BinaryRun pascal = RunVelm(folder.path(), {"--export", "pascal", "BACK.VSD"});
  EXPECT_EQ(pascal.status, 0) << pascal.err;
  EXPECT_EQ(FilesIn(folder.path()), (std::vector<std::string>{"BACK.VSD", "back.pas"}));
  EXPECT_TRUE(ReadFile(folder.path() + "/back.pas").starts_with("program BACK;"));

  const std::string picture = "\x1b[31mRED\r\n";
  std::ofstream(folder.path() + "/pic.ans", std::ios::binary) << picture;
  const BinaryRun ansi = RunVelm(folder.path(), {"--export", "ansi", "pic.ans"});
  EXPECT_EQ(ansi.status, 1);
  EXPECT_NE(ansi.err.find("it is the file being exported"), std::string::npos) << ansi.err;
  EXPECT_EQ(ReadFile(folder.path() + "/pic.ans"), picture);
  EXPECT_EQ(FilesIn(folder.path()), (std::vector<std::string>{"BACK.VSD", "back.pas", "pic.ans"}));
}

TEST(ExportTest, AConvertedFileIsNeverWrittenOverItself) {
  TempFolder folder("velm-art-self");
  const std::string picture = "\x1b[31mRED\r\n";
  std::ofstream(folder.path() + "/ART.ANS", std::ios::binary) << picture;
  const BinaryRun run = RunVelm(folder.path(), {"--export", "ansi", "ART.ANS"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "velmscreen: cannot write ART.ANS: it is the file being exported; name another with -o\n");
  EXPECT_EQ(ReadFile(folder.path() + "/ART.ANS"), picture);
  const BinaryRun elsewhere = RunVelm(folder.path(), {"--export", "ansi", "-o", "COPY.ANS", "ART.ANS"});
  EXPECT_EQ(elsewhere.status, 0) << elsewhere.err;
}

TEST(ExportTest, OutputNamedWithDashOGoesToThatFileOrToStandardOutput) {
  TempFolder folder("velm-export");
  fs::copy_file(Fixture("app/PALETTE.VSD"), folder.path() + "/PALETTE.VSD");
  const BinaryRun to_file = RunVelm(folder.path(), {"--export", "pascal", "-o", "screen.pas", "PALETTE.VSD"});
  ASSERT_EQ(to_file.status, 0) << to_file.err;
  EXPECT_EQ(FilesIn(folder.path()), (std::vector<std::string>{"PALETTE.VSD", "screen.pas"}));
  const std::string file = ReadFile(folder.path() + "/screen.pas");
  EXPECT_TRUE(file.starts_with("program PALETTE;\r\n"));

  const BinaryRun to_stdout = RunVelm(folder.path(), {"--export=pascal", "PALETTE.VSD", "-o", "-"});
  EXPECT_EQ(to_stdout.status, 0) << to_stdout.err;
  EXPECT_EQ(to_stdout.err, "");
  EXPECT_TRUE(to_stdout.out == file);
  EXPECT_EQ(FilesIn(folder.path()), (std::vector<std::string>{"PALETTE.VSD", "screen.pas"}));
}

// ---------------------------------------------------------------------------------------
// Errors and exit statuses.

struct ErrorRow {
  std::vector<std::string> args;
  int status;
  std::string message;  // what stderr holds
};

TEST(ExportTest, ErrorsGoToStandardErrorWithAnExitStatusAndKeepTheEarlierFile) {
  const std::vector<ErrorRow> rows = {
      {{"--export", "pascal", "MISSING.VSD"}, 1, "velmscreen: cannot read MISSING.VSD: No such file or directory\n"},
      {{"--export", "pascal", "BAD.VSD"}, 1, "velmscreen: BAD.VSD: line 14 is not a number\n"},
      {{"--export", "pascal", "-o", "OLD.PAS", "BAD.VSD"}, 1, "velmscreen: BAD.VSD: line 14 is not a number\n"},
      {{"--export", "pascal", "-o", "no/such/folder/X.PAS", "GOOD.VSD"}, 1,
       "velmscreen: cannot write no/such/folder/X.PAS: No such file or directory\n"},
      {{"--export", "png", "-o", "no/such/folder/X.PNG", "GOOD.VSD"}, 1,
       "velmscreen: cannot write no/such/folder/X.PNG: No such file or directory\n"},
      {{"--export", "pascal", "."}, 1, "velmscreen: cannot read .: Is a directory\n"},
      {{"--export", "cobol", "GOOD.VSD"}, 2, "velmscreen: unknown format 'cobol'"},
      {{"--export"}, 2, "velmscreen: --export needs a format"},
      {{"--export", "pascal"}, 2, "velmscreen: --export needs a design file\n"},
      {{"--export", "pascal", "GOOD.VSD", "BAD.VSD"}, 2, "velmscreen: one design file at a time"},
      {{"--frobnicate"}, 2, "velmscreen: unknown option '--frobnicate'\n"},
      {{"-o", "X.PAS", "GOOD.VSD"}, 2, "velmscreen: these options need --export FORMAT\n"},
      // The cursor plays no part in any output, so there is no option to set it.
      {{"--export", "pascal", "--cursor", "15,12", "GOOD.VSD"}, 2, "velmscreen: unknown option '--cursor'\n"},
      {{"--export", "png", "--rows", "5,2", "GOOD.VSD"}, 2, "velmscreen: --rows needs FIRST,LAST"},
      {{"--export", "pascal", "-o"}, 2, "velmscreen: -o needs a file name"},
      {{"--version=2"}, 2, "velmscreen: --version takes no value\n"},
      {{"--export", "pascal", "-o", "bad.vsd", "GOOD.VSD"}, 1,
       "velmscreen: cannot write bad.vsd: a design file is not replaced by an export\n"},
  };
  for (const ErrorRow& row : rows) {
    std::string line;
    for (const std::string& arg : row.args) line += " " + arg;
    SCOPED_TRACE(line);
    TempFolder folder("velm-export");
    fs::copy_file(Fixture("design_file/not_a_number.VSD"), folder.path() + "/BAD.VSD");
    fs::copy_file(Fixture("app/PALETTE.VSD"), folder.path() + "/GOOD.VSD");
    WriteFile(folder.path() + "/OLD.PAS", "the earlier file\r\n");
    const BinaryRun run = RunVelm(folder.path(), row.args);
    EXPECT_EQ(run.status, row.status);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with(row.message)) << run.err;
    if (row.status == 2) {
      EXPECT_NE(run.err.find("Try 'velmscreen --help'"), std::string::npos) << run.err;
    }
    EXPECT_EQ(FilesIn(folder.path()), (std::vector<std::string>{"BAD.VSD", "GOOD.VSD", "OLD.PAS"}));
    EXPECT_EQ(ReadFile(folder.path() + "/OLD.PAS"), "the earlier file\r\n");
    EXPECT_EQ(ReadFile(folder.path() + "/BAD.VSD"), ReadFile(Fixture("design_file/not_a_number.VSD")));
  }
}

// The design's name is typed at the Save menu's prompt, which takes a backslash as a folder
// and control characters as editing keys: such a name would send the writer's file out of
// the export's private folder (into TMPDIR here) or quietly change the program's name.
TEST(ExportTest, ADesignNameThePromptWouldNotKeepIsRefused) {
  for (const std::string name : {"..\\ESCAPE.VSD", "..\\..\\ESCAPE.VSD", "ESC\x1b" "APE.VSD", "TAB\tX.VSD"}) {
    SCOPED_TRACE(name);
    TempFolder folder("velm-export");
    fs::create_directories(folder.path() + "/a/tmp");
    fs::copy_file(Fixture("app/PALETTE.VSD"), folder.path() + "/a/" + name);
    const BinaryRun run = RunVelm(folder.path() + "/a", {"--export", "pascal", name}, folder.path() + "/a/tmp");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("velmscreen: cannot export " + name + ": ")) << run.err;
    std::vector<std::string> written;
    for (const auto& entry : fs::recursive_directory_iterator(folder.path()))
      if (entry.is_regular_file() && entry.path().filename() != name) written.push_back(entry.path().string());
    EXPECT_EQ(written, std::vector<std::string>{});
  }
}

// The editor's L refuses a design file over 16 MB; the export refuses it too, rather than
// write the empty design that the refused load leaves.
TEST(ExportTest, ADesignFileTooLargeToLoadIsRefused) {
  TempFolder folder("velm-export");
  WriteFile(folder.path() + "/BIG.VSD", ReadFile(Fixture("app/PALETTE.VSD")) + std::string(17u << 20, ' '));
  const BinaryRun run = RunVelm(folder.path(), {"--export", "pascal", "BIG.VSD"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "velmscreen: BIG.VSD: too large for a design file\n");
  EXPECT_EQ(FilesIn(folder.path()), std::vector<std::string>{"BIG.VSD"});
}

// A reads a text file of any size (only its first 24 lines are laid over the design), so the
// export converts one past the 16 MB a design file or a picture may have; a picture that
// large is refused as L refuses it, with L's reason.
TEST(ExportTest, ATextFileOfAnySizeIsConvertedAndALargePictureRefusedAsLRefusesIt) {
  TempFolder folder("velm-export");
  std::string lines = "Hello\n";
  for (int i = 0; i < 23; ++i) lines += "x\n";
  WriteFile(folder.path() + "/small.txt", lines);
  std::string big = lines;
  big.reserve((17u << 20) + 16);
  while (big.size() < (17u << 20)) big += "x\n";
  WriteFile(folder.path() + "/big.txt", big);
  const BinaryRun small_run = RunVelm(folder.path(), {"--export", "json", "-o", "-", "small.txt"});
  const BinaryRun big_run = RunVelm(folder.path(), {"--export", "json", "-o", "-", "big.txt"});
  EXPECT_EQ(big_run.status, 0) << big_run.err;
  EXPECT_EQ(big_run.err, "");
  EXPECT_FALSE(small_run.out.empty());
  EXPECT_TRUE(big_run.out == small_run.out) << "only the first 24 lines are placed";
  // A device never ends: what it gives is taken up to the size of a design file.
  fs::create_symlink("/dev/zero", folder.path() + "/zero.txt");
  const BinaryRun endless = RunVelm(folder.path(), {"--export", "json", "zero.txt"});
  EXPECT_EQ(endless.status, 1);
  EXPECT_EQ(endless.err, "velmscreen: zero.txt: over 16 MB from a pipe or a device\n");

  WriteFile(folder.path() + "/big.ans", std::string(17u << 20, 'x'));
  const BinaryRun picture = RunVelm(folder.path(), {"--export", "json", "big.ans"});
  EXPECT_EQ(picture.status, 1);
  EXPECT_EQ(picture.err, "velmscreen: big.ans: too large for an ANSI screen\n");
}

// The export reads the design as L does but plays none of its teletype lines: a design whose
// lines would take hours to type out (100 lines of 100 letters at the longest delay) is
// exported at once, and a signal meanwhile leaves nothing behind in TMPDIR or beside it.
TEST(ExportTest, TeletypeLinesAreNotPlayedAndAStoppedExportLeavesNothing) {
  TempFolder folder("velm-export");
  Design design;
  ResetDesign(design);
  design.Used = {1, 10, 1, 3};
  design.TeletypeCount = 100;
  design.HasTeletype = true;
  for (int slot = 1; slot <= 100; ++slot) {
    TeletypeLine line;
    line.Col = 1;
    line.Row = static_cast<std::int16_t>(1 + slot % 20);
    line.Frequency = 440;
    line.DelayFactor = 32767;
    line.Fore = 14;
    line.Text = std::string(100, 'x');
    design.Teletypes.Set(slot, line);
  }
  WriteFile(folder.path() + "/SLOW.VSD", DesignFileBytes(design));
  fs::create_directory(folder.path() + "/tmp");

  const auto started = std::chrono::steady_clock::now();
  const BinaryRun run = RunVelm(folder.path(), {"--export", "pascal", "SLOW.VSD"}, "tmp");
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_LT(took, std::chrono::seconds(2));
  EXPECT_EQ(FilesIn(folder.path()), (std::vector<std::string>{"SLOW.PAS", "SLOW.VSD"}));
  EXPECT_NE(ReadFile(folder.path() + "/SLOW.PAS").find("TeleType(1,2,440,32767,'xxx"), std::string::npos);

  for (const char* signal : {"INT", "TERM", "HUP"}) {
    SCOPED_TRACE(signal);
    fs::remove(folder.path() + "/SLOW.PAS");
    const testing::CommandResult stopped = testing::RunCommand(
        {"/bin/sh", "-c",
         "cd " + testing::ShellQuote(folder.path()) + " && TMPDIR=tmp " + testing::ShellQuote(VELM_BINARY) +
             " --export pascal SLOW.VSD & pid=$!; sleep 0.2; kill -" + signal + " $pid; wait $pid; exit 0"});
    EXPECT_EQ(stopped.status, 0) << stopped.output;
    EXPECT_TRUE(fs::is_empty(folder.path() + "/tmp"));
    for (const std::string& file : FilesIn(folder.path()))
      EXPECT_TRUE(file == "SLOW.VSD" || file == "SLOW.PAS") << file;
  }
}

// A TMPDIR given relative to the current folder is no trouble (and is left as it was).
TEST(ExportTest, ARelativeTmpdirWorks) {
  TempFolder folder("velm-export");
  fs::copy_file(Fixture("app/PALETTE.VSD"), folder.path() + "/PALETTE.VSD");
  fs::create_directory(folder.path() + "/tmp");
  const BinaryRun run = RunVelm(folder.path(), {"--export", "c", "PALETTE.VSD"}, "tmp");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(FilesIn(folder.path()), (std::vector<std::string>{"PALETTE.C", "PALETTE.VSD"}));
  EXPECT_TRUE(fs::is_empty(folder.path() + "/tmp"));
  // The export needs no temporary folder at all: a TMPDIR that does not exist is no trouble.
  const BinaryRun nowhere = RunVelm(folder.path(), {"--export", "pascal", "PALETTE.VSD"}, "no/such/folder");
  EXPECT_EQ(nowhere.status, 0) << nowhere.err;
  EXPECT_EQ(FilesIn(folder.path()), (std::vector<std::string>{"PALETTE.C", "PALETTE.PAS", "PALETTE.VSD"}));
}

// A pipe or a device named with -o is written to, not replaced by a regular file (as root a
// rename would replace /dev/null itself); a link keeps pointing to the file it names.
TEST(ExportTest, OutputToAPipeOrThroughALinkIsWrittenInPlace) {
  TempFolder folder("velm-export");
  fs::copy_file(Fixture("app/PALETTE.VSD"), folder.path() + "/PALETTE.VSD");
  const BinaryRun expected = RunVelm(folder.path(), {"--export", "pascal", "-o", "-", "PALETTE.VSD"});
  ASSERT_EQ(expected.status, 0) << expected.err;

  const std::string pipe = folder.path() + "/pipe";
  ASSERT_EQ(testing::RunCommand({"mkfifo", pipe}).status, 0);
  // The reader is there before the export opens the pipe (a pipe nobody reads is refused), and
  // the program is small enough for the pipe to hold it whole.
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_LT(expected.out.size(), 65536u);
  const BinaryRun piped = RunVelm(folder.path(), {"--export", "pascal", "-o", pipe, "PALETTE.VSD"});
  EXPECT_EQ(piped.status, 0) << piped.err;
  std::string got(expected.out.size() + 1, '\0');
  const ssize_t n = ::read(reader, got.data(), got.size());
  ::close(reader);
  got.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(pipe)));
  EXPECT_TRUE(got == expected.out);

  fs::create_directory(folder.path() + "/real");
  WriteFile(folder.path() + "/real/SCREEN.PAS", "old");
  fs::create_symlink("real/SCREEN.PAS", folder.path() + "/link.pas");
  const BinaryRun linked = RunVelm(folder.path(), {"--export", "pascal", "-o", "link.pas", "PALETTE.VSD"});
  EXPECT_EQ(linked.status, 0) << linked.err;
  EXPECT_TRUE(fs::is_symlink(folder.path() + "/link.pas"));
  EXPECT_TRUE(ReadFile(folder.path() + "/real/SCREEN.PAS") == expected.out);
}

// The writer's own refusal reaches stderr: here the name the design's file name gives, which
// would replace a design file.
TEST(ExportTest, AWritersRefusalIsTheError) {
  TempFolder folder("velm-export");
  fs::copy_file(Fixture("app/PALETTE.VSD"), folder.path() + "/MINE.VSD.VSD");
  const BinaryRun run = RunVelm(folder.path(), {"--export", "c", "MINE.VSD.VSD"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "velmscreen: Not written: MINE.VSD is a design file (F saves designs)\n");
  EXPECT_EQ(FilesIn(folder.path()), std::vector<std::string>{"MINE.VSD.VSD"});
}

TEST(ExportTest, HelpAndVersionGoToStandardOutput) {
  TempFolder folder("velm-export");
  const BinaryRun help = RunVelm(folder.path(), {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_TRUE(help.out.starts_with("Usage: velmscreen [/M] [FILE]\n")) << help.out;
  for (const WriterRow& writer : Writers()) {
    if (writer.export_name.empty()) continue;
    EXPECT_NE(help.out.find("\n  " + std::string(writer.export_name) + " "), std::string::npos) << writer.export_name;
  }
  for (const char* option : {"--no-color", "--no-fast-screens", "--no-clear-screen", "-o, --output", "--rows"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  EXPECT_EQ(help.out.find("--cursor"), std::string::npos);
  // -h is the same, and --help wins over an export on the same line.
  EXPECT_EQ(RunVelm(folder.path(), {"-h"}).out, help.out);
  EXPECT_EQ(RunVelm(folder.path(), {"--export", "pascal", "X.VSD", "--help"}).out, help.out);

  const BinaryRun version = RunVelm(folder.path(), {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.err, "");
  // "velmscreen" and the version the title screen shows, such as 3.0.
  const std::string number = version.out.substr(std::min(version.out.size(), std::string_view("velmscreen ").size()));
  EXPECT_TRUE(version.out.starts_with("velmscreen ")) << version.out;
  EXPECT_GE(std::count(number.begin(), number.end(), '.'), 1) << version.out;
  EXPECT_EQ(number.find_first_not_of("0123456789.\n"), std::string::npos) << version.out;
  EXPECT_TRUE(version.out.ends_with("\n"));
  EXPECT_EQ(FilesIn(folder.path()), std::vector<std::string>{});

  // Output that cannot be written is an error, as for any Linux program.
  const testing::CommandResult full =
      testing::RunCommand({"/bin/sh", "-c", testing::ShellQuote(VELM_BINARY) + " --help >/dev/full"});
  EXPECT_EQ(full.status, 1);
  EXPECT_NE(full.output.find("velmscreen: cannot write standard output"), std::string::npos) << full.output;
}

// Without options the editor starts as ever, "/M" or any other argument or none; with no
// terminal it says so, which shows it was the editor that started and not the export.
TEST(ExportTest, WithoutOptionsTheEditorStarts) {
  TempFolder folder("velm-export");
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"/M"}, {"/m"}, {"DEMO.VSD"}, {"-"}, {"--no-sound"}, {"--no-sound", "/M"}}) {
    const BinaryRun run = RunVelm(folder.path(), args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "velmscreen: standard input is not a terminal\n");
  }
}

// ---------------------------------------------------------------------------------------
// The picture.

using test::DecodePng;
using test::Pixels;

// The cells of rows 1..24 as a binary screen file, built here from the design's grids.
std::string BinaryScreen(const Design& design) {
  std::string cells;
  for (int row = 1; row <= 24; ++row) {
    for (int col = 1; col <= 80; ++col) {
      cells.push_back(static_cast<char>(design.CharGrid.Get(col, row)));
      cells.push_back(static_cast<char>(design.ForeGrid.Get(col, row) + 16 * design.BackGrid.Get(col, row)));
    }
  }
  return cells;
}

TEST(ExportTest, PictureIsPixelForPixelWhatAnsiloveDrawsForTheCells) {
  TempFolder folder("velm-export");
  fs::copy_file(Fixture("app/PALETTE.VSD"), folder.path() + "/PALETTE.VSD");
  const BinaryRun run = RunVelm(folder.path(), {"--export", "png", "PALETTE.VSD"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Pixels ours = DecodePng(ReadFile(folder.path() + "/PALETTE.PNG"));
  ASSERT_TRUE(ours.ok);

  const DesignFileRead read = ReadDesignFile(ReadFile(Fixture("app/PALETTE.VSD")));
  ASSERT_TRUE(read.ok);
  WriteFile(folder.path() + "/cells.bin", BinaryScreen(read.loaded.design));
  const testing::CommandResult ansilove = testing::RunCommand(
      {"ansilove", "-q", "-t", "bin", "-c", "80", "-o", folder.path() + "/ansilove.png", folder.path() + "/cells.bin"});
  ASSERT_EQ(ansilove.status, 0) << ansilove.output;
  const Pixels theirs = DecodePng(ReadFile(folder.path() + "/ansilove.png"));
  ASSERT_TRUE(theirs.ok);

  EXPECT_EQ(ours.width, 640);
  EXPECT_EQ(ours.height, 24 * 16);
  EXPECT_EQ(ours.width, theirs.width);
  EXPECT_EQ(ours.height, theirs.height);
  EXPECT_TRUE(ours.rgb == theirs.rgb) << "the pictures differ";

  // And the cells are where and as the design has them: the VGA colours of a few.
  auto cell_pixel = [&](int col, int row, int dx, int dy) { return ours.At((col - 1) * 8 + dx, (row - 1) * 16 + dy); };
  using Rgb = std::array<int, 3>;
  EXPECT_EQ(cell_pixel(4 + 6 * 4, 8, 0, 0), (Rgb{170, 0, 0}));    // background 4, red
  EXPECT_EQ(cell_pixel(4 + 6 * 1, 8, 0, 0), (Rgb{0, 0, 170}));    // background 1, blue
  EXPECT_EQ(cell_pixel(4 + 3 * 12, 5, 3, 8), (Rgb{255, 85, 85}));  // a full block in 12
  EXPECT_EQ(cell_pixel(4 + 3 * 6, 5, 3, 8), (Rgb{170, 85, 0}));    // a full block in 6, brown
  EXPECT_EQ(cell_pixel(70, 20, 3, 8), (Rgb{0, 0, 0}));             // off the design

  const BinaryRun all_rows = RunVelm(folder.path(), {"--export", "png", "--rows", "2,3", "-o", "-", "PALETTE.VSD"});
  ASSERT_EQ(all_rows.status, 0) << all_rows.err;
  const Pixels two = DecodePng(all_rows.out);
  ASSERT_TRUE(two.ok);
  EXPECT_EQ(two.height, 2 * 16);
  EXPECT_EQ(two.At(2 * 8 + 3, 16 + 8), ours.At(2 * 8 + 3, 2 * 16 + 8));  // row 3 second
}

TEST(ExportTest, PictureCellsCarryTheScreensAttributesWithoutBlink) {
  Design design;
  ResetDesign(design);
  auto put = [&](int col, std::uint8_t ch, int fore, int back) {
    design.CharGrid.Set(col, 1, ch);
    design.ForeGrid.Set(col, 1, static_cast<std::uint8_t>(fore));
    design.BackGrid.Set(col, 1, static_cast<std::uint8_t>(back));
  };
  put(1, 'A', 14, 1);   // yellow on blue
  put(2, 'B', 20, 0);   // blinking red on black: blink dropped
  put(3, 'C', 7, 8);    // background 8 blinks: dropped
  put(4, 'D', 31, 7);   // blinking white on grey: blink dropped
  const std::string cells = PictureCells(design, 1, 1);
  ASSERT_EQ(cells.size(), 160u);
  EXPECT_EQ(cells.substr(0, 8), std::string("A\x1e" "B\x04" "C\x07" "D\x7f", 8));
  EXPECT_EQ(cells.substr(8, 2), std::string(" \0", 2));
  EXPECT_EQ(PictureCells(design, 1, 25).size(), 25u * 160u);
  EXPECT_FALSE(RenderPicture("").ok);
}

// ---------------------------------------------------------------------------------------
// ansi-utf8 on a real terminal.

class ExportPaneTest : public testing::TmuxTest {};

// The file typed out with cat in an 80 x 25 tmux pane shows the cells the editor's screen
// shows after loading the design: the same glyphs, the same backgrounds, the same text
// colours (a text colour of 0 has no ANSI sequence of its own, so a non-blank cell in colour 0
// keeps the colour before it and is checked for its glyph and background only).
void ExpectCatShowsTheEditorsCells(const TempFolder& folder, const std::string& design_name) {
  const BinaryRun run = RunVelm(folder.path(), {"--export", "ansi-utf8", design_name + ".VSD"});
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(FilesIn(folder.path()),
            (std::vector<std::string>{design_name + ".ANS", design_name + ".VSD"}));

  test::HeadlessSession editor;
  {
    CurrentFolder here(folder.path());
    editor.Run("L" + design_name + "{Enter}");  // the next pass has cleared the MessageLine
  }

  const std::string marker = folder.path() + "/shown";
  testing::TmuxPane pane({"/bin/sh", "-c",
                          "cat " + testing::ShellQuote(folder.path() + "/" + design_name + ".ANS") +
                              "; touch " + testing::ShellQuote(marker) + "; exec sleep 60"});
  ASSERT_TRUE(pane.Started()) << pane.Error();
  ASSERT_TRUE(pane.WaitUntil([&](const std::string&) { return fs::exists(marker); }));
  const test::PaneScreen shown = test::ParseCapturedPane(pane.CaptureWithColours());

  std::vector<std::string> differences;
  for (int row = 1; row <= 24; ++row) {
    for (int col = 1; col <= 80; ++col) {
      // The yellow cursor block is the editor's, not the design's.
      if (col == editor.ed.state.CursorCol && row == editor.ed.state.CursorRow) continue;
      const ScreenCell cell = editor.Cell(col, row);
      const test::PaneCell seen = shown.At(col, row);
      const int fore = cell.attr & 15, back = (cell.attr >> 4) & 7;
      const bool blank = cell.ch == ' ' || cell.ch == 0;
      const bool same = seen.ch == Cp437ToUnicode(cell.ch) && seen.back == back &&
                        (blank || fore == 0 || seen.fore == fore);
      if (!same && differences.size() < 10)
        differences.push_back("column " + std::to_string(col) + ", row " + std::to_string(row) + ": editor " +
                              std::to_string(cell.ch) + " in " + std::to_string(fore) + " on " + std::to_string(back) +
                              ", terminal U+" + std::to_string(static_cast<unsigned>(seen.ch)) + " in " +
                              std::to_string(seen.fore) + " on " + std::to_string(seen.back));
    }
  }
  EXPECT_EQ(differences, std::vector<std::string>{});
}

TEST_F(ExportPaneTest, AnsiUtf8ShowsTheEditorsCellsInATerminal) {
  TempFolder folder("velm-export");
  fs::copy_file(Fixture("app/PALETTE.VSD"), folder.path() + "/PALETTE.VSD");
  ExpectCatShowsTheEditorsCells(folder, "PALETTE");
}

// The glyphs the code page 437 file must blank (a terminal or ANSI reader acts on those
// bytes) show in UTF-8 as themselves: the arrows of a "<- Back  Next ->" bar, the bullet,
// the note, the circles.
TEST_F(ExportPaneTest, AnsiUtf8ShowsTheGlyphsOfTheBytesTheAnsiFileBlanks) {
  Design design;
  ResetDesign(design);
  design.Used = UsedArea{1, 80, 1, 24};
  test::PutText(design, 3, 2, "\x1B Back  Next \x1A", 15, 1);
  test::PutText(design, 3, 4, "\x07\x08\x09\x0A\x0D\x1A\x1B", 14, 0);
  test::PutText(design, 75, 4, "\x1B\x1A\x1B\x1A\x0D\x0A", 10, 4);  // to column 80: no line break either
  for (int row = 6; row <= 24; ++row) test::PutText(design, 1, row, std::string(80, static_cast<char>(7 + row % 7)), 7, 0);
  TempFolder folder("velm-export");
  std::ofstream(folder.path() + "/CONTROLS.VSD", std::ios::binary) << DesignFileBytes(design);
  ExpectCatShowsTheEditorsCells(folder, "CONTROLS");
}

// ---------------------------------------------------------------------------------------
// The man page and the install.

TEST(ExportTest, ManPageHasNoWarningsAndNamesEveryFormatAndOption) {
  const std::string page = std::string(VELM_SOURCE_DIR) + "/man/velmscreen.1";
  const testing::CommandResult man = testing::RunCommand(
      {"/bin/sh", "-c", "MANWIDTH=80 man --warnings -l " + testing::ShellQuote(page) + " 2>&1 >/dev/null"},
      std::chrono::milliseconds{20000}, {"LC_ALL=C.UTF-8"});
  EXPECT_EQ(man.status, 0);
  EXPECT_EQ(man.output, "");
  const std::string text = ReadFile(page);
  for (const WriterRow& writer : Writers()) {
    if (writer.export_name.empty()) continue;
    std::string name(writer.export_name);
    // roff wants a hyphen in a name escaped.
    if (const std::size_t dash = name.find('-'); dash != std::string::npos) name.replace(dash, 1, "\\-");
    EXPECT_NE(text.find(".B " + name + "\n"), std::string::npos) << writer.export_name;
  }
}

TEST(ExportTest, InstallPutsTheBinaryAndTheManPageInPlace) {
  TempFolder prefix("velm-install");
  const std::string build = fs::path(VELM_BINARY).parent_path().string();
  const testing::CommandResult install = testing::RunCommand(
      {"cmake", "--install", build, "--prefix", prefix.path()}, std::chrono::milliseconds{30000});
  ASSERT_EQ(install.status, 0) << install.output;
  EXPECT_TRUE(fs::is_regular_file(prefix.path() + "/bin/velmscreen"));
  EXPECT_EQ(ReadFile(prefix.path() + "/share/man/man1/velmscreen.1"),
            ReadFile(std::string(VELM_SOURCE_DIR) + "/man/velmscreen.1"));
  const testing::CommandResult installed = testing::RunCommand({prefix.path() + "/bin/velmscreen", "--version"});
  EXPECT_EQ(installed.status, 0);
  EXPECT_EQ(installed.output, RunVelm(prefix.path(), {"--version"}).out);
}

}  // namespace
}  // namespace velm
