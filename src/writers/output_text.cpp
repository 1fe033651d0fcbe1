/*
 * Builds a file's bytes by appending to one string, each call returning the same object for
 * chaining.
 */
#include "writers/output_text.h"

namespace velm {

OutputText& OutputText::Put(std::string_view text) {
  bytes_.append(text);
  return *this;
}

OutputText& OutputText::PutChar(std::uint8_t ch) {
  bytes_.push_back(static_cast<char>(ch));
  return *this;
}

OutputText& OutputText::PutNumber(long number) { return Put(DecimalText(number)); }

OutputText& OutputText::EndLine() { return Put("\r\n"); }

// A minus sign counts as a character, so ShortNumber cuts -12345 to -1234.
std::string DecimalText(long number) { return std::to_string(number); }

bool BreaksTextLine(std::uint8_t ch) { return ch == 10 || ch == 13 || ch == 26; }

}  // namespace velm
