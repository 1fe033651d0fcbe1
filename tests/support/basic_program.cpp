/*
 * Writes a BASIC program to disk, has a Python script run it in a child process, and turns the
 * tagged lines the script prints (FREE, ERR, MEM, VAR) into a BasicRun. Keys go out and memory and
 * variables come back as hex, so NULs and control codes survive both the argument list and the
 * parsing by lines and words.
 */
#include "support/basic_program.h"

#include <chrono>
#include <fstream>
#include <sstream>

#include "support/tmux_pane.h"

namespace velm::test {

namespace {

constexpr const char* kPython = "/usr/bin/python3";

// The cast to unsigned char keeps bytes from 80h up from giving negative indexes: E9h splits into
// 14 and 9, "e9".
std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

// An odd last digit is dropped, and empty input gives an empty string, as for a VAR line with a
// name but no value.
std::string FromHex(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return bytes;
}

std::string Script() { return std::string(VELM_SOURCE_DIR) + "/tests/support/run_basic.py"; }

}  // namespace

const std::string& PcBasicMissing() {
  // The probe starts a Python process, so its answer is kept for the rest of the test process.
  static const std::string missing = [] {
    const testing::CommandResult probe =
        testing::RunCommand({kPython, "-c", "import pcbasic"}, std::chrono::milliseconds{20000});
    return probe.status == 0 ? std::string() : std::string("missing: python3-pcbasic (") + probe.output + ")";
  }();
  return missing;
}

BasicRun RunBasicProgram(const std::string& folder, const std::string& file_name,
                         std::string_view bytes, std::string_view keys,
                         const std::vector<std::string>& variables, int seconds) {
  BasicRun run;
  {
    // The block closes the file, and so flushes it, before the script is started on it.
    std::ofstream out(folder + "/" + file_name, std::ios::binary);
    out << bytes;
  }
  std::vector<std::string> argv = {kPython, Script(), folder, file_name, Hex(keys),
                                   std::to_string(seconds)};
  argv.insert(argv.end(), variables.begin(), variables.end());
  // Ten seconds beyond the script's own limit, so that it can give up and report before it is
  // killed from here.
  const testing::CommandResult result =
      testing::RunCommand(argv, std::chrono::milliseconds{(seconds + 10) * 1000});
  // Set before the early return, so a failed run still has something to show.
  run.log = result.output.substr(0, 2000);
  if (result.status != 0 || result.timed_out) return run;
  std::istringstream lines(result.output);
  bool have_memory = false;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "FREE") {
      words >> run.free_after_load;
    } else if (kind == "ERR") {
      words >> run.error >> run.error_line;
    } else if (kind == "MEM") {
      std::string hex;
      words >> hex;
      const std::string memory = FromHex(hex);
      // Returning here leaves `ran` false; a full screen is 4000 bytes, or 8000 hex digits.
      if (memory.size() != run.memory.size()) return run;
      for (std::size_t i = 0; i < memory.size(); ++i) run.memory[i] = static_cast<std::uint8_t>(memory[i]);
      have_memory = true;
    } else if (kind == "VAR") {
      std::string name, hex;
      words >> name >> hex;
      run.variables[name] = FromHex(hex);
    }
  }
  run.ran = have_memory;
  return run;
}

}  // namespace velm::test
