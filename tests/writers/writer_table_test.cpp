// The writer table: a writer registered here, one row and one builder, is offered by the Save
// menu and by the command-line export with nothing else changed, and both write the same
// bytes; the table's own rules (lookup, answers, the ASCII writer's file name).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/command_line.h"
#include "app/export.h"
#include "files/design_file.h"
#include "support/save_session.h"
#include "writers/writer_table.h"
#include "writers/writer_test_support.h"

namespace velm {
namespace {

namespace fs = std::filesystem;
using test::PutText;
using test::RecordingSession;

constexpr WriterQuestion kFrameQuestion{"Do you want a frame? (Y/N) ", "--no-frame", ""};

// A writer of its own: the name, the answer, the rows it was given and the first row's text,
// so each input that reaches the builder shows in the file.
GeneratedFile BuildCellsFile(const WriterInput& in) {
  GeneratedFile file;
  file.bytes = "name " + std::string(in.program_name) + "\r\n";
  file.bytes += std::string("frame ") + (in.answers.Yes(kFrameQuestion) ? "yes" : "no") + "\r\n";
  file.bytes += "rows " + std::to_string(in.design.Used.FirstRow) + " " +
                std::to_string(in.design.Used.LastRow) + "\r\n";
  for (int col = in.design.Used.FirstCol; col <= in.design.Used.LastCol; ++col)
    file.bytes.push_back(static_cast<char>(in.design.CharGrid.Get(col, in.design.Used.FirstRow)));
  file.CurFore = 9;
  file.CurBack = 3;
  return file;
}

WriterRow CellsWriter() {
  return {'J', ".CEL", "cells", "cell listing", "Write cells.", {kFrameQuestion}, BuildCellsFile,
          MessageAfterWriting::Cleared};
}

using WriterTable = test::InTempFolder;

TEST_F(WriterTable, ARegisteredWriterIsInTheSaveMenuAndTheExport) {
  const RegisteredWriter registered(CellsWriter());

  // The Save menu: its key (either case), its question, its extension, its narrowed rows.
  RecordingSession s;
  s.Start();
  PutText(s.ed.design, 3, 7, "Hi", 14);
  s.ed.design.Used = {3, 4, 5, 20};
  s.Loop("Sdemo{Enter}j" "n");
  EXPECT_TRUE(s.monitor.ShownInOrder({"Do you want a frame? (Y/N)"}));
  ASSERT_EQ(Files(), std::vector<std::string>{"DEMO.CEL"});
  const std::string saved = Read("DEMO.CEL");
  EXPECT_EQ(saved, "name DEMO\r\nframe no\r\nrows 7 7\r\nHi");  // the rows narrowed
  EXPECT_EQ(s.ed.design.CurFore, 9);
  EXPECT_EQ(s.ed.design.CurBack, 3);

  // The export: the same design saved and exported with the writer's option.
  s.ed.design.Used = {3, 4, 5, 20};
  s.Loop("Sdemo{Enter}F");
  fs::remove("DEMO.CEL");
  const CommandLine line = ParseCommandLine({"--export", "cells", "--no-frame", "DEMO.VSD"});
  ASSERT_EQ(line.action, CommandLine::Action::Export) << line.error;
  EXPECT_EQ(RunExport(line.request, stdout, stderr), 0);
  EXPECT_EQ(Read("DEMO.CEL"), saved);
  const ExportResult yes = ExportDesign(ParseCommandLine({"--export", "cells", "DEMO.VSD"}).request);
  ASSERT_TRUE(yes.ok) << yes.error;
  EXPECT_EQ(yes.bytes, "name DEMO\r\nframe yes\r\nrows 7 7\r\nHi");

  // --help names the format and its option.
  EXPECT_NE(HelpText().find("\n  cells      cell listing (.CEL)\n"), std::string::npos) << HelpText();
  EXPECT_NE(HelpText().find("  --no-frame          answer no to \"Do you want a frame?\" (cells)\n"),
            std::string::npos)
      << HelpText();
}

TEST_F(WriterTable, AWriterGoneFromTheTableIsNoLongerOffered) {
  { const RegisteredWriter registered(CellsWriter()); }
  EXPECT_EQ(FindWriterByKey('J'), nullptr);
  EXPECT_EQ(FindWriterByExportName("cells"), nullptr);
  EXPECT_EQ(ParseCommandLine({"--export", "cells", "DEMO.VSD"}).action, CommandLine::Action::Refuse);
  EXPECT_EQ(ParseCommandLine({"--export", "pascal", "--no-frame", "DEMO.VSD"}).action,
            CommandLine::Action::Refuse);
  RecordingSession s;
  s.Start();
  PutText(s.ed.design, 3, 7, "Hi", 14);
  s.Loop("Sdemo{Enter}J");
  EXPECT_TRUE(Files().empty());
}

TEST(WriterTableRows, EveryKeyAndExportNameIsOneRowAndFIsNoWriter) {
  std::vector<std::string> seen;
  for (const WriterRow& row : Writers()) {
    EXPECT_NE(row.build, nullptr) << row.export_name;
    EXPECT_TRUE(row.menu_key != 0 || !row.export_name.empty()) << "a row nobody can reach";
    if (row.menu_key != 0) {
      const std::string key(1, static_cast<char>(row.menu_key));
      EXPECT_EQ(std::count(seen.begin(), seen.end(), key), 0) << key;
      seen.push_back(key);
    }
    if (!row.export_name.empty()) {
      EXPECT_EQ(std::count(seen.begin(), seen.end(), std::string(row.export_name)), 0) << row.export_name;
      seen.emplace_back(row.export_name);
    }
  }
  // The Save menu's keys of Part P B C M D L E A, in either case; F is the design file.
  for (const char key : std::string("PBCMDLEApbcmdlea")) EXPECT_NE(FindWriterByKey(key), nullptr) << key;
  for (const char key : std::string("FfIi\x1b")) EXPECT_EQ(FindWriterByKey(key), nullptr) << key;
  EXPECT_EQ(FindWriterByKey('p'), FindWriterByExportName("pascal"));
  EXPECT_EQ(FindQuestionByOption("--no-colour"), FindQuestionByOption("--no-color"));
}

TEST(WriterTableRows, AnAnswerIsYesUntilSetToNo) {
  WriterAnswers answers;
  EXPECT_TRUE(answers.Yes(kColourQuestion));
  answers.Set(kColourQuestion, false);
  EXPECT_FALSE(answers.Yes(kColourQuestion));
  EXPECT_TRUE(answers.Yes(kFastScreensQuestion));
  answers.Set(kColourQuestion, true);
  EXPECT_TRUE(answers.Yes(kColourQuestion));
  EXPECT_EQ(QuestionText(kFastScreensQuestion), "Do you want fast screens?");
}

// The ASCII file is named by the rule every writer uses: the extension is added unless the
// file's own name holds a dot, whatever the folders' names hold.
TEST_F(WriterTable, TheAsciiFileIsNamedAsEveryOtherOutput) {
  fs::create_directory("sub");
  fs::current_path("sub");
  RecordingSession s;
  s.Start();
  PutText(s.ed.design, 5, 2, "Hi", 7);
  s.ed.design.Used = {5, 6, 2, 2};
  s.Loop("S../menu{Enter}A" "S../menu{Enter}P" "nn" "S../x.txt{Enter}A");
  fs::current_path("..");
  EXPECT_EQ(Files(), (std::vector<std::string>{"MENU.ASC", "MENU.PAS", "X.TXT", "sub"}));
  EXPECT_EQ(Read("MENU.ASC"), " \r\n    Hi\r\n");
  fs::create_directory("MY.DIR");
  fs::current_path("sub");
  s.Loop("S../my.dir/notes{Enter}A");
  fs::current_path("..");
  EXPECT_TRUE(fs::exists("MY.DIR/NOTES.ASC"));
}

}  // namespace
}  // namespace velm
