// A design file whose name holds accented letters exports under the name the editor gives
// the same program, with the same program line: the export and the editor agree on names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/save_session.h"
#include "support/temp_folder.h"
#include "support/tmux_pane.h"

namespace velm {
namespace {

namespace fs = std::filesystem;

std::string HostFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ExportNames : public test::InTempFolder {};

TEST_F(ExportNames, AnAccentedNameExportsAsTheEditorSavesIt) {
  fs::create_directory("editor");
  fs::create_directory("export");
  fs::copy_file(fs::path(VELM_FIXTURES) / "app/PALETTE.VSD", "export/résumé.vsd");
  fs::copy_file(fs::path(VELM_FIXTURES) / "app/PALETTE.VSD", "editor/résumé.vsd");

  // The editor: L résumé, then S résumé P, colour and fast screens answered No.
  fs::current_path("editor");
  test::RecordingSession s;
  s.Start();
  s.Loop("Lr{#130}sum{#130}{Enter}Sr{#130}sum{#130}{Enter}PNN");
  fs::current_path(folder_);
  const std::string saved = HostFile("editor/RéSUMé.PAS");
  ASSERT_FALSE(saved.empty()) << ::testing::PrintToString(s.monitor.shown);
  EXPECT_NE(saved.find("program R_SUM_;\r\n"), std::string::npos) << saved.substr(0, 200);

  const auto run = testing::RunCommand(
      {VELM_BINARY, "--export", "pascal", "--no-color", "--no-fast-screens", "export/résumé.vsd"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(HostFile("export/RéSUMé.PAS") == saved);

  // A name code page 437 cannot spell is refused, not exported under another name.
  fs::copy_file(fs::path(VELM_FIXTURES) / "app/PALETTE.VSD", "export/日本.vsd");
  const auto refused = testing::RunCommand({VELM_BINARY, "--export", "pascal", "export/日本.vsd"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.output.find("its name holds a character the Save menu cannot take"), std::string::npos)
      << refused.output;
}

}  // namespace
}  // namespace velm
