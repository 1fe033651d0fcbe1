// Replays every input a fuzzer once failed on (fuzz/regressions/<target>/) through the same
// entry point the fuzzer calls, so a fixed failure cannot come back unseen. A broken property
// aborts with its name on stderr, which fails the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_targets.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Inputs(const std::string& target) {
  std::vector<fs::path> files;
  const fs::path folder = fs::path(VELM_FUZZ_REGRESSIONS) / target;
  if (fs::is_directory(folder))
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <typename Target>
void Replay(const std::string& target, Target run) {
  for (const auto& path : Inputs(target)) {
    std::fprintf(stderr, "replaying %s\n", path.c_str());
    run(Bytes(path));
  }
}

TEST(FuzzRegressions, DesignFile) { Replay("design_file", velm::fuzz::FuzzDesignFile); }
TEST(FuzzRegressions, NumberSyntax) { Replay("number_syntax", velm::fuzz::FuzzNumberSyntax); }
TEST(FuzzRegressions, LoadCommand) { Replay("load_command", velm::fuzz::FuzzLoadCommand); }
TEST(FuzzRegressions, KeyDecoder) { Replay("key_decoder", velm::fuzz::FuzzKeyDecoder); }
TEST(FuzzRegressions, AsciiImport) { Replay("ascii_import", velm::fuzz::FuzzAsciiImport); }
TEST(FuzzRegressions, KeyScript) { Replay("key_script", velm::fuzz::FuzzKeyScript); }
TEST(FuzzRegressions, AnsiInterpreter) { Replay("ansi_interpreter", velm::fuzz::FuzzAnsiInterpreter); }

}  // namespace
