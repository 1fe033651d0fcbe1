#pragma once
// The bytes of a generated text file, as every writer builds them: lines ending in CR LF,
// screen characters as their single code page 437 bytes, numbers in plain decimal.
#include <cstdint>
#include <string>
#include <string_view>

namespace velm {

// The bytes of a text file being built: every line ends with CR LF, screen characters go in
// as their single bytes, numbers in decimal with no leading zeros or blanks.
class OutputText {
 public:
  OutputText& Put(std::string_view text);
  OutputText& PutChar(std::uint8_t ch);
  OutputText& PutNumber(long number);
  OutputText& EndLine();
  OutputText& Line(std::string_view text) { return Put(text).EndLine(); }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

std::string DecimalText(long number);

// LF, CR and the DOS end-of-file mark (26): bytes that would end a line of a text file early,
// or the whole file for a DOS reader, where they stood as they are.
bool BreaksTextLine(std::uint8_t ch);

}  // namespace velm
