// Two editors on one design file: before F replaces a file that another program changed
// since this editor loaded or last saved it, it asks; No writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "files/design_file.h"
#include "support/save_session.h"
#include "support/temp_folder.h"

namespace velm {
namespace {

namespace fs = std::filesystem;

constexpr const char* kQuestion = "DEMO.VSD changed on disk since it was loaded. Replace it? (Y/N)";

class ChangedOnDisk : public test::InTempFolder {
 protected:
  // The text of row `row`, columns 40 to 45, of the design in DEMO.VSD.
  static std::string Saved(int row) {
    const DesignFileRead read = ReadDesignFile(Read("DEMO.VSD"));
    EXPECT_TRUE(read.ok) << read.reason;
    std::string text;
    for (int col = 40; col < 46; ++col) text.push_back(static_cast<char>(read.loaded.design.CharGrid.Get(col, row)));
    return text;
  }
  static bool Asked(const test::RecordingSession& s) {
    for (const std::string& row : s.monitor.shown)
      if (row.starts_with(kQuestion)) return true;
    return false;
  }
};

TEST_F(ChangedOnDisk, ASecondEditorIsAskedBeforeItReplacesTheFirstOnesSave) {
  test::RecordingSession first, second;
  first.Start();
  first.Loop("T START{Enter}SDEMO{Enter}F");
  ASSERT_EQ(Saved(12), " START");
  second.Start();
  second.Loop("LDEMO{Enter}");
  first.Loop("{Down}T FIRST{Enter}");
  second.Loop("{Down}{Down}T SECND{Enter}");

  // The first saves: the file is as it loaded it, so no question.
  first.Loop("SDEMO{Enter}F");
  EXPECT_FALSE(Asked(first));
  EXPECT_EQ(Saved(13), " FIRST");

  // The second is asked; No writes nothing.
  second.monitor.shown.clear();
  second.Loop("SDEMO{Enter}FN");
  EXPECT_TRUE(Asked(second)) << ::testing::PrintToString(second.monitor.shown);
  EXPECT_EQ(Saved(13), " FIRST");
  EXPECT_EQ(Saved(14), "      ");
  EXPECT_EQ(test::InTempFolder::Files(), std::vector<std::string>{"DEMO.VSD"});

  // Asked again, Yes replaces it.
  second.monitor.shown.clear();
  second.Loop("SDEMO{Enter}FY");
  EXPECT_TRUE(Asked(second));
  EXPECT_EQ(Saved(13), "      ");
  EXPECT_EQ(Saved(14), " SECND");

  // Its own save is no change to it; the first editor is asked now.
  second.monitor.shown.clear();
  second.Loop("SDEMO{Enter}F");
  EXPECT_FALSE(Asked(second));
  first.monitor.shown.clear();
  first.Loop("SDEMO{Enter}FN");
  EXPECT_TRUE(Asked(first));
  EXPECT_EQ(Saved(14), " SECND");
}

// A file changed in place (same inode, new content) counts as changed too; a file this editor
// never loaded or saved is replaced as before, and so is one that has gone meanwhile.
TEST_F(ChangedOnDisk, AChangeInPlaceIsSeenAndOtherFilesAreReplacedWithoutAQuestion) {
  test::RecordingSession s;
  s.Start();
  s.Loop("T START{Enter}SDEMO{Enter}F");
  {
    std::ofstream in_place("DEMO.VSD", std::ios::binary | std::ios::app);
    in_place << "\r\n";
  }
  s.monitor.shown.clear();
  s.Loop("SDEMO{Enter}FN");
  EXPECT_TRUE(Asked(s));

  fs::remove("DEMO.VSD");
  s.monitor.shown.clear();
  s.Loop("SDEMO{Enter}F");
  EXPECT_FALSE(Asked(s));
  EXPECT_EQ(Saved(12), " START");

  std::ofstream("OTHER.VSD") << "someone else's";
  s.monitor.shown.clear();
  s.Loop("SOTHER{Enter}F");
  EXPECT_EQ(s.monitor.shown.end(), std::find_if(s.monitor.shown.begin(), s.monitor.shown.end(),
                                                [](const std::string& row) { return row.find("changed on disk") != std::string::npos; }));
  EXPECT_NE(Read("OTHER.VSD"), "someone else's");
}

}  // namespace
}  // namespace velm
