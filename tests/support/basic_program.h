#pragma once
// Runs a generated BASIC program in PC-BASIC (Debian python3-pcbasic, a BASICA emulator)
// through tests/support/run_basic.py, and gives back the text screen it left (read from
// video memory at B800h), the variables asked for, the last BASIC error and the memory the
// loaded program left free.
//
// Facts this relies on (python3-pcbasic 2.0.5):
// - The Debian module is seen by /usr/bin/python3, not by another python3 on the PATH.
// - A program waiting for keys that never come does not return from RUN: the script gives
//   up after its time limit and the run counts as failed.
// - A background of 8 to 15 shows as 0 to 7; the blink bit is bit 7 of the attribute.
// - The screen is read from the emulator's memory (Session._impl.all_memory, not a public
//   interface; the script falls back to PEEK one byte at a time), never through a BASIC
//   array: a program that fills BASIC's memory leaves no room for one.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velm::test {

// Empty when PC-BASIC can be run; otherwise what is missing.
const std::string& PcBasicMissing();

struct BasicRun {
  bool ran = false;    // the run ended within its time and reported back
  std::string log;     // what the script printed, for failure messages
  int error = 0;       // the last BASIC error code (ERR), 0 when none
  int error_line = 0;  // its line (ERL)
  long free_after_load = -1;  // FRE(0) right after the LOAD
  std::array<std::uint8_t, 4000> memory{};       // 80 x 25 cells: character, attribute
  std::map<std::string, std::string> variables;  // each asked-for variable as text

  // 1-based positions.
  std::uint8_t Char(int col, int row) const { return memory[Offset(col, row)]; }
  std::uint8_t Attr(int col, int row) const { return memory[Offset(col, row) + 1]; }

 private:
  static std::size_t Offset(int col, int row) {
    return static_cast<std::size_t>(2 * (80 * (row - 1) + (col - 1)));
  }
};

// Writes `bytes` as folder/file_name, LOADs and RUNs it with `keys` queued (the up arrow is
// "\0H"), and reads back the screen and the named variables (with their sigils: "A%", "N$").
BasicRun RunBasicProgram(const std::string& folder, const std::string& file_name,
                         std::string_view bytes, std::string_view keys,
                         const std::vector<std::string>& variables = {}, int seconds = 10);

}  // namespace velm::test
