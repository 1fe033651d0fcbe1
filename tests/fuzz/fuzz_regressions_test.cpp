// Replays, for every fuzzer, each input it once failed on (fuzz/regressions/<target>/) and its
// seeds (fuzz/corpus/<target>/ and the fixtures it starts from) through the same entry point
// the fuzzer calls, so a fixed failure cannot come back unseen. A broken property aborts with
// its name on stderr, which fails the test. A target with nothing to replay fails too: a
// replay of nothing would pass whatever the target does.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz/fuzz_targets.h"

namespace {

namespace fs = std::filesystem;

struct FuzzTarget {
  const char* name;
  void (*run)(std::string_view);
  const char* fixtures;  // a folder of tests/fixtures the target is also seeded from, or ""
};

// One row a fuzzer of fuzz/: the test below checks that none is missing.
const FuzzTarget kTargets[] = {
    {"design_file", velm::fuzz::FuzzDesignFile, "design_file"},
    {"number_syntax", velm::fuzz::FuzzNumberSyntax, ""},
    {"load_command", velm::fuzz::FuzzLoadCommand, "design_file"},
    {"key_decoder", velm::fuzz::FuzzKeyDecoder, ""},
    {"ascii_import", velm::fuzz::FuzzAsciiImport, ""},
    {"ansi_interpreter", velm::fuzz::FuzzAnsiInterpreter, ""},
    {"key_script", velm::fuzz::FuzzKeyScript, ""},
};

std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  if (fs::is_directory(folder))
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.is_regular_file() && !entry.path().filename().string().starts_with("."))
        files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FuzzRegressions : public ::testing::TestWithParam<FuzzTarget> {
 protected:
  void TearDown() override {
    std::error_code ignored;  // the folder of files the editor targets put on disk
    fs::remove_all(velm::fuzz::ScratchFolder(), ignored);
  }
};

TEST_P(FuzzRegressions, ReplaysItsRegressionsAndSeeds) {
  const FuzzTarget& target = GetParam();
  fs::create_directories(velm::fuzz::ScratchFolder());  // made again after a test before
  std::vector<fs::path> folders = {fs::path(VELM_FUZZ_REGRESSIONS) / target.name,
                                   fs::path(VELM_SOURCE_DIR) / "fuzz" / "corpus" / target.name};
  if (*target.fixtures != '\0') folders.push_back(fs::path(VELM_FIXTURES) / target.fixtures);
  std::size_t replayed = 0;
  for (const fs::path& folder : folders) {
    const auto files = FilesIn(folder);
    if (files.empty()) std::fprintf(stderr, "%s: nothing to replay in %s\n", target.name, folder.c_str());
    for (const fs::path& path : files) {
      std::fprintf(stderr, "replaying %s\n", path.c_str());
      target.run(Bytes(path));
      ++replayed;
    }
  }
  EXPECT_GT(replayed, 0u) << target.name << " has no regression, seed or fixture to replay";
}

INSTANTIATE_TEST_SUITE_P(EveryFuzzer, FuzzRegressions, ::testing::ValuesIn(kTargets),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(FuzzTargets, EveryFuzzerIsReplayed) {
  std::set<std::string> listed;
  for (const FuzzTarget& target : kTargets) listed.insert(target.name);
  std::set<std::string> built;
  for (const fs::path& file : FilesIn(fs::path(VELM_SOURCE_DIR) / "fuzz")) {
    const std::string name = file.filename().string();
    const std::string suffix = "_fuzzer.cpp";
    if (name.size() > suffix.size() && name.ends_with(suffix))
      built.insert(name.substr(0, name.size() - suffix.size()));
  }
  EXPECT_EQ(listed, built);
}

}  // namespace
