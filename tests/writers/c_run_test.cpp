// Generated C programs compiled with gcc, as compilers of the DOS era took them (gnu89, no
// warnings) and with today's defaults, then run: the output must be the design's rows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/pascal_program.h"
#include "support/tmux_pane.h"
#include "writers/c_writer.h"
#include "writers/save_menu.h"
#include "writers/writer_test_support.h"
#include "support/missing_tool.h"

namespace velm {
namespace {

namespace fs = std::filesystem;
using test::BlankDesign;
using test::PutText;
using testing::RunCommand;

// The rows the program should print: each row from column 1 to LastCol, a cell holding 0
// as a blank, or one blank for an empty row.
std::string ExpectedOutput(const Design& d) {
  std::string out;
  for (int row = d.Used.FirstRow; row <= d.Used.LastRow; ++row) {
    if (RowIsEmpty(d, row, d.Used.FirstCol, d.Used.LastCol)) {
      out += " \n";
      continue;
    }
    for (int col = 1; col <= d.Used.LastCol; ++col) {
      const char c = static_cast<char>(d.CharGrid.Get(col, row));
      out += c == 0 ? ' ' : c;
    }
    out += '\n';
  }
  return out;
}

class CRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (RunCommand({"gcc", "--version"}).status != 0) {
      return test::SkipOrFailWithout("gcc is missing");
    }
  }

  // Compiles DEMO.C with the given options and runs it; the program's output.
  std::string CompileAndRun(const std::string& source, const std::vector<std::string>& options) {
    const fs::path dir = folder_.path();
    std::ofstream(dir / "DEMO.C", std::ios::binary) << source;
    std::vector<std::string> argv = {"gcc", "-x", "c"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {(dir / "DEMO.C").string(), "-o", (dir / "demo").string()});
    const testing::CommandResult built = RunCommand(argv, testing::milliseconds{30000});
    EXPECT_EQ(built.status, 0) << built.output;
    if (built.status != 0) return "<not compiled>";
    const testing::CommandResult run = RunCommand({(dir / "demo").string()});
    EXPECT_FALSE(run.timed_out);
    return run.output;
  }

  test::TempFolder folder_{"velm-c-run"};
};

TEST_F(CRun, OldAndNewCompilersBuildItAndItPrintsTheRows) {
  Design d = BlankDesign({3, 60, 2, 9});
  PutText(d, 3, 2, "\xC9\xCD\xCD\xCD\xBB  She said \"50% off\" at C:\\SALE\\", 14, 1);
  PutText(d, 3, 3, "\xBA   \xBA  %d %s %% \\n \\\" ?\?= end\\", 7);
  PutText(d, 3, 5, "What?\?! Who?\?/ ?\?( ?\?) ?\?\' ?\?< ?\?> ?\?- ?\?\?=", 7);
  PutText(d, 3, 4, "\xC8\xCD\xCD\xCD\xBC  \xFE\xFE\xFE\xFE \xDB\xB1", 7);
  PutText(d, 10, 6, std::string("nul\0cell", 8), 7);
  PutText(d, 60, 8, "x", 7);
  TrimUsedRows(d);
  const std::string source = BuildCProgram(d).bytes;
  const std::string expected = ExpectedOutput(d);
  EXPECT_EQ(CompileAndRun(source, {"-std=gnu89", "-w"}), expected);
  // A strict ANSI compiler, as the DOS compilers were, reads trigraphs such as ??= and ??/.
  EXPECT_EQ(CompileAndRun(source, {"-std=c89", "-w"}), expected);
  EXPECT_EQ(CompileAndRun(source, {"-Werror=implicit-function-declaration", "-Werror=implicit-int"}),
            expected);
}

}  // namespace
}  // namespace velm
