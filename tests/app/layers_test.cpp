// The source folders form layers that point one way: a folder includes only its own headers
// and those of the folders below it (platform knows no editor, writers know no commands).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(Layers, EachFolderIncludesOnlyTheFoldersBelowIt) {
  const std::map<std::string, std::set<std::string>> may_include = {
      {"platform", {"platform"}},
      {"editor", {"platform", "editor"}},
      {"commands", {"platform", "editor", "commands"}},
      {"files", {"platform", "editor", "commands", "files"}},
      {"writers", {"platform", "editor", "files", "writers"}},
      {"app", {"platform", "editor", "commands", "files", "writers", "app"}},
  };
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(VELM_SOURCE_DIR) / "src")) {
    if (!entry.is_regular_file()) continue;
    const fs::path relative = fs::relative(entry.path(), fs::path(VELM_SOURCE_DIR) / "src");
    const std::string folder = relative.begin()->string();
    ASSERT_TRUE(may_include.count(folder)) << "a folder the layers do not name: " << folder;
    ++files;
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      if (!line.starts_with("#include \"")) continue;
      const std::string target = line.substr(10, line.find('/', 10) - 10);
      if (may_include.count(target) == 0) continue;  // not one of ours
      EXPECT_TRUE(may_include.at(folder).count(target))
          << relative.string() << " includes " << target << "/: " << line;
    }
  }
  EXPECT_GT(files, 50);
}

}  // namespace
