#include "writers/basic_memory.h"

#include <algorithm>
#include <map>
#include <string>

namespace velm {

namespace {

constexpr std::size_t kLineOverhead = 5;  // link and line number (2 bytes each), closing 0
constexpr std::size_t kLineNumberBytes = 3;  // a line number after GOTO and the like
constexpr std::size_t kSingleBytes = 5;      // a single-precision constant
constexpr std::size_t kDoubleBytes = 9;      // a double-precision constant
constexpr std::size_t kApostropheBytes = 3;  // ' is kept as ":", REM and its own token
constexpr std::size_t kElseBytes = 2;        // ELSE is kept as ":" and its token

struct Keyword {
  std::string_view word;
  std::size_t bytes;
  bool line_numbers_follow = false;  // GOTO 50, THEN 50: the number is kept as a line number
};

// The keywords BASIC programs of this writer use, with their token sizes; any other word
// counts as its letters.
constexpr Keyword kKeywords[] = {
    {"AND", 1},      {"CLS", 1},       {"COLOR", 1},    {"DATA", 1},     {"DEF", 1},
    {"DEFINT", 1},   {"DEFSTR", 1},    {"DIM", 1},      {"END", 1},      {"FOR", 1},
    {"GOSUB", 1, true}, {"GOTO", 1, true}, {"IF", 1},    {"INKEY$", 1},   {"INPUT", 1},
    {"INSTR", 1},    {"LET", 1},       {"LOCATE", 1},   {"MOD", 1},      {"NEXT", 1},
    {"NOT", 1},      {"OR", 1},        {"POKE", 1},     {"PRINT", 1},    {"READ", 1},
    {"REM", 1},      {"RESTORE", 1, true}, {"RETURN", 1, true}, {"SOUND", 1},
    {"STEP", 1},     {"STRING$", 1},   {"THEN", 1, true}, {"TO", 1},     {"WEND", 1},
    {"WHILE", 2},    {"XOR", 1},       {"ELSE", kElseBytes, true},
    {"ABS", 2},      {"ASC", 2},       {"CHR$", 2},     {"CINT", 2},     {"FRE", 2},
    {"INT", 2},      {"LEFT$", 2},     {"LEN", 2},      {"MID$", 2},     {"PEEK", 2},
    {"RIGHT$", 2},   {"SPACE$", 2},    {"STR$", 2},     {"VAL", 2},
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

const Keyword* FindKeyword(std::string_view word) {
  std::string upper(word);
  std::transform(upper.begin(), upper.end(), upper.begin(), Upper);
  for (const Keyword& keyword : kKeywords)
    if (keyword.word == upper) return &keyword;
  return nullptr;
}

// The end of the number constant that starts at `at`, and the bytes BASICA keeps for it.
struct Constant {
  std::size_t end;
  std::size_t bytes;
};

Constant ScanNumber(std::string_view text, std::size_t at, bool line_number) {
  std::size_t end = at;
  std::size_t digits = 0;
  long value = 0;
  bool real = false, twice = false;
  const auto take_digits = [&](bool count) {
    while (end < text.size() && IsDigit(text[end])) {
      if (count) {
        ++digits;
        value = std::min(value * 10 + (text[end] - '0'), 1000000000L);
      }
      ++end;
    }
  };
  take_digits(true);
  if (end < text.size() && text[end] == '.') {
    real = true;
    ++end;
    take_digits(true);
  }
  if (end < text.size() && (Upper(text[end]) == 'E' || Upper(text[end]) == 'D')) {
    real = true;
    twice = Upper(text[end]) == 'D';
    ++end;
    if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
    take_digits(false);
  }
  if (end < text.size() && (text[end] == '!' || text[end] == '#' || text[end] == '%')) {
    real = real || text[end] != '%';
    twice = twice || text[end] == '#';
    ++end;
  }
  if (real || digits > 5 || value > 32767) {
    if (line_number && !real && value <= 65529) return {end, kLineNumberBytes};
    return {end, twice || digits > 7 ? kDoubleBytes : kSingleBytes};
  }
  if (line_number) return {end, kLineNumberBytes};
  return {end, value <= 9 ? 1u : value <= 255 ? 2u : 3u};
}

std::size_t LineBytes(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size() && IsDigit(line[at])) ++at;  // the line number
  if (at < line.size() && line[at] == ' ') ++at;       // one blank after it is not kept
  std::size_t bytes = kLineOverhead;
  bool line_numbers = false;
  while (at < line.size()) {
    const char c = line[at];
    if (c == '"') {  // a string, kept as it is
      const std::size_t close = line.find('"', at + 1);
      const std::size_t end = close == std::string_view::npos ? line.size() : close + 1;
      bytes += end - at;
      at = end;
      line_numbers = false;
    } else if (c == '\'') {  // a remark to the end of the line
      return bytes + kApostropheBytes + (line.size() - at - 1);
    } else if (IsLetter(c)) {
      std::size_t end = at;
      while (end < line.size() && (IsLetter(line[end]) || IsDigit(line[end]) || line[end] == '.'))
        ++end;
      if (end < line.size() && std::string_view("$%!#").find(line[end]) != std::string_view::npos)
        ++end;
      const Keyword* keyword = FindKeyword(line.substr(at, end - at));
      if (keyword == nullptr) {
        bytes += end - at;
        line_numbers = false;
      } else if (keyword->word == "REM") {
        return bytes + keyword->bytes + (line.size() - end);
      } else if (keyword->word == "DATA") {  // kept as it is up to the end of the statement
        bool quoted = false;
        std::size_t stop = end;
        for (; stop < line.size() && (quoted || line[stop] != ':'); ++stop)
          if (line[stop] == '"') quoted = !quoted;
        bytes += keyword->bytes + (stop - end);
        end = stop;
        line_numbers = false;
      } else {
        bytes += keyword->bytes;
        line_numbers = keyword->line_numbers_follow;
      }
      at = end;
    } else if (IsDigit(c) || (c == '.' && at + 1 < line.size() && IsDigit(line[at + 1]))) {
      const Constant constant = ScanNumber(line, at, line_numbers);
      bytes += constant.bytes;
      at = constant.end;
    } else if (c == '&' && at + 1 < line.size() &&
               (Upper(line[at + 1]) == 'H' || Upper(line[at + 1]) == 'O' || IsDigit(line[at + 1]))) {
      std::size_t end = at + 1;
      if (!IsDigit(line[end])) ++end;
      while (end < line.size() && IsHexDigit(line[end])) ++end;
      bytes += kLineNumberBytes;  // a 2-byte value and its token
      at = end;
      line_numbers = false;
    } else {
      // Blanks, operators, punctuation: one byte each; a list of line numbers goes on over
      // blanks and commas (ON X GOTO 10, 20).
      if (c != ' ' && c != ',') line_numbers = false;
      ++bytes;
      ++at;
    }
  }
  return bytes;
}

}  // namespace

std::size_t BasicLoadedBytes(std::string_view program) {
  // A line replaces an earlier one of the same number, as the LOAD does (the program head's
  // line 60 is replaced by the COLOR line).
  std::map<long, std::size_t> lines;
  std::size_t unnumbered = 0;
  std::size_t start = 0;
  while (start < program.size()) {
    std::size_t end = program.find("\r\n", start);
    if (end == std::string_view::npos) end = program.size();
    const std::string_view line = program.substr(start, end - start);
    start = end + 2;
    if (line.empty()) continue;
    long number = 0;
    std::size_t digits = 0;
    while (digits < line.size() && IsDigit(line[digits]) && number < 100000)
      number = number * 10 + (line[digits++] - '0');
    if (digits == 0)
      unnumbered += LineBytes(line);
    else
      lines[number] = LineBytes(line);
  }
  std::size_t bytes = unnumbered;
  for (const auto& [number, size] : lines) bytes += size;
  return bytes;
}

}  // namespace velm
