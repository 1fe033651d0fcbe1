// Generated C programs compiled with gcc and clang, as compilers of the DOS era took them
// (gnu89, no warnings) and under today's strict builds, then run: the program must exit 0 and
// show the design's rows, through the code page 437 mapping, cell by cell.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/pascal_program.h"
#include "support/tmux_pane.h"
#include "writers/c_writer.h"
#include "writers/row_walk.h"
#include "writers/row_walk.h"
#include "writers/writer_test_support.h"
#include "support/missing_tool.h"

namespace velm {
namespace {

namespace fs = std::filesystem;
using test::BlankDesign;
using test::PutText;
using testing::RunCommand;

// What the program shows for a cell: its glyph, or a blank for 0 and for the bytes a terminal
// would act on instead of showing.
std::uint8_t ShownByte(std::uint8_t ch) {
  return ch == 0 || ch == 7 || ch == 8 || ch == 9 || ch == 10 || ch == 13 || ch == 27 ? ' ' : ch;
}

// The rows the program should print: each row from column 1 to LastCol, or one blank for an
// empty row.
std::string ExpectedOutput(const Design& d) {
  std::string out;
  for (int row = d.Used.FirstRow; row <= d.Used.LastRow; ++row) {
    if (RowIsEmpty(d, row, d.Used.FirstCol, d.Used.LastCol)) {
      out += " \n";
      continue;
    }
    for (int col = 1; col <= d.Used.LastCol; ++col)
      out += static_cast<char>(ShownByte(d.CharGrid.Get(col, row)));
    out += '\n';
  }
  return out;
}

// The same as the pane shows it: the rows from the top, each cell at its design column.
test::ExpectedScreen ExpectedPane(const Design& d) {
  test::ExpectedScreen screen;
  for (int row = d.Used.FirstRow; row <= d.Used.LastRow; ++row)
    for (int col = 1; col <= d.Used.LastCol; ++col)
      screen.Put(col, row - d.Used.FirstRow + 1, {ShownByte(d.CharGrid.Get(col, row)), -1, 0, false});
  return screen;
}

struct Build {
  std::string compiler;
  std::vector<std::string> options;
  std::string Name() const {
    std::string name = compiler;
    for (const std::string& option : options) name += " " + option;
    return name;
  }
};

bool Installed(const std::string& compiler) {
  return RunCommand({compiler, "--version"}).status == 0;
}

class CRun : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* compiler : {"gcc", "clang"}) {
      if (!Installed(compiler)) return test::SkipOrFailWithout(std::string(compiler) + " is missing");
    }
    ASSERT_FALSE(folder_.path().empty());
  }

  // Compiles DEMO.C with the build; the program's path, or empty (and a failure) when the
  // compiler refused it or said anything at all.
  std::string Compile(const std::string& source, const Build& build) {
    const fs::path dir = folder_.path();
    std::ofstream(dir / "DEMO.C", std::ios::binary) << source;
    const std::string program = (dir / "demo").string();
    std::vector<std::string> argv = {build.compiler, "-x", "c"};
    argv.insert(argv.end(), build.options.begin(), build.options.end());
    argv.insert(argv.end(), {(dir / "DEMO.C").string(), "-o", program});
    const testing::CommandResult built = RunCommand(argv, testing::milliseconds{30000});
    EXPECT_EQ(built.status, 0) << build.Name() << ":\n" << built.output;
    EXPECT_EQ(built.output, "") << build.Name();
    return built.status == 0 ? program : std::string();
  }

  // Compiles and runs the program; its output, and a failure unless it exits 0.
  std::string CompileAndRun(const std::string& source, const Build& build) {
    const std::string program = Compile(source, build);
    if (program.empty()) return "<not compiled>";
    const testing::CommandResult run = RunCommand({program});
    EXPECT_FALSE(run.timed_out) << build.Name();
    EXPECT_EQ(run.status, 0) << build.Name() << ": the exit status";
    return run.output;
  }

  test::TempFolder folder_{"velm-c-run"};
};

// A design with what C reads specially, box characters, every one of the 256 bytes and a row
// of 79 apostrophes.
Design Everything() {
  Design d = BlankDesign({3, 80, 2, 20});
  PutText(d, 3, 2, "\xC9\xCD\xCD\xCD\xBB  She said \"50% off\" at C:\\SALE\\", 14, 1);
  PutText(d, 3, 3, "\xBA   \xBA  %d %s %% \\n \\\" ?\?= end\\", 7);
  PutText(d, 3, 4, "\xC8\xCD\xCD\xCD\xBC  \xFE\xFE\xFE\xFE \xDB\xB1", 7);
  PutText(d, 3, 5, "What?\?! Who?\?/ ?\?( ?\?) ?\?\' ?\?< ?\?> ?\?- ?\?\?= 7?\x80?\x1A" "1", 7);
  PutText(d, 10, 6, std::string("nul\0cell", 8), 7);
  for (int code = 0; code < 256; ++code)
    PutText(d, 1 + code % 64, 8 + code / 64, std::string(1, static_cast<char>(code)), 7);
  PutText(d, 1, 13, "\xB0\xB1\xB2\xDB" + std::string(76, '\xCD'), 7);  // to column 80
  PutText(d, 1, 15, std::string(79, '\''), 7);
  PutText(d, 2, 17, "AB\x0D" "CD \x0A x\x09y \x1B[2J z\x07\x08!", 7);
  PutText(d, 60, 20, "x", 7);
  TrimUsedRows(d);
  return d;
}

TEST_F(CRun, StrictBuildsOfGccAndClangTakeItAndItExitsZero) {
  const Design d = Everything();
  const std::string source = BuildCProgram(d).bytes;
  const std::string expected = ExpectedOutput(d);
  for (const char* compiler : {"gcc", "clang"})
    for (const char* standard : {"-std=c89", "-std=c99", "-std=c17", "-std=c2x"}) {
      Build build{compiler, {standard, "-Wall", "-Wextra", "-Werror", "-pedantic"}};
      EXPECT_EQ(CompileAndRun(source, build), expected) << build.Name();
    }
  // As the compilers of the DOS era took it, and with today's defaults.
  EXPECT_EQ(CompileAndRun(source, {"gcc", {"-std=gnu89", "-w"}}), expected);
  EXPECT_EQ(CompileAndRun(source, {"gcc", {"-Werror=implicit-function-declaration",
                                           "-Werror=implicit-int"}}),
            expected);
}

TEST_F(CRun, ATerminalShowsEveryRowInItsColumns) {
  if (!testing::TmuxAvailable()) return test::SkipOrFailWithout("tmux is missing");
  const Design d = Everything();
  const std::string program =
      Compile(BuildCProgram(d).bytes, {"clang", {"-std=c89", "-Wall", "-Wextra", "-Werror"}});
  ASSERT_FALSE(program.empty());
  test::PascalTools tools;  // only cp437run and the pane are used
  tools.available = true;
  test::PascalProgramPane pane(tools);
  std::string error;
  ASSERT_TRUE(pane.Start(folder_.path(), program, &error)) << error;
  test::PaneScreen shown;
  ASSERT_TRUE(pane.WaitForExit(10000, &shown));
  EXPECT_EQ(ExpectedPane(d).Differences(shown), std::vector<std::string>{});
}

TEST_F(CRun, ADesignOfNothingButActedOnBytesPrintsBlanksInTheirColumns) {
  Design d = BlankDesign({1, 12, 1, 3});
  PutText(d, 1, 1, "\x07\x08\x09\x0A\x0D\x1B\x07\x08\x09\x0A\x0D\x1B", 7);
  PutText(d, 7, 2, "\x1B\x0D", 7);
  PutText(d, 12, 3, "X", 7);
  TrimUsedRows(d);
  EXPECT_EQ(CompileAndRun(BuildCProgram(d).bytes, {"gcc", {"-std=c89", "-Wall", "-Werror"}}),
            std::string(12, ' ') + "\n" + std::string(12, ' ') + "\n" + std::string(11, ' ') +
                "X\n");
}

}  // namespace
}  // namespace velm
