// The assembler program's message read back as MASM reads its DB lines and printed as DOS
// prints it on an 80-column PC screen, compared with the design. No MASM-syntax assembler
// is packaged for Debian, so this is the check that the data says what the design shows.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <optional>

#include "writers/asm_writer.h"
#include "writers/row_walk.h"
#include "writers/writer_test_support.h"

namespace velm {
namespace {

using test::BlankDesign;
using test::PutText;
using test::SplitCrLf;

struct Message {
  std::string bytes;                  // every byte the DB lines of the data segment hold
  std::optional<std::size_t> length;  // MSGLEN, when the program defines it
  bool prints_by_length = false;      // function 40h with CX = MSGLEN, else 09h up to '$'
  std::string error;
};

std::string Trim(std::string_view text) {
  std::size_t start = 0, end = text.size();
  while (start < end && text[start] == ' ') ++start;
  while (end > start && text[end - 1] == ' ') --end;
  return std::string(text.substr(start, end - start));
}

// One operand: an apostrophe string ('' inside stands for one apostrophe), a decimal or
// hexadecimal (H) number, or the symbols CR and LF that the program's head defines.
bool AddOperands(std::string_view list, std::string& out, std::string& error) {
  std::size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && list[i] == ' ') ++i;
    if (i < list.size() && list[i] == '\'') {
      const std::size_t before = out.size();
      for (++i;; ++i) {
        if (i >= list.size()) return error = "unterminated string", false;
        if (list[i] == '\'') {
          if (i + 1 < list.size() && list[i + 1] == '\'') {
            out.push_back('\'');
            ++i;
          } else {
            ++i;
            break;
          }
        } else if (list[i] == '\0') {
          return error = "NUL inside a string", false;
        } else {
          out.push_back(list[i]);
        }
      }
      if (out.size() == before) return error = "empty string", false;
    } else {
      const std::size_t end = std::min(list.find(',', i), list.size());
      const std::string word = Trim(list.substr(i, end - i));
      if (word == "CR") out.push_back(13);
      else if (word == "LF") out.push_back(10);
      else if (!word.empty() && std::isdigit(static_cast<unsigned char>(word[0]))) {
        const bool hex = word.back() == 'H';
        out.push_back(static_cast<char>(std::stoi(hex ? word.substr(0, word.size() - 1) : word,
                                                  nullptr, hex ? 16 : 10)));
      } else {
        return error = "unknown operand [" + word + "]", false;
      }
      i = end;
    }
    while (i < list.size() && list[i] == ' ') ++i;
    if (i < list.size()) {
      if (list[i] != ',') return error = "expected a comma in [" + std::string(list) + "]", false;
      ++i;
    }
  }
  return true;
}

Message ReadMessage(std::string_view program) {
  Message m;
  bool in_data = false;
  for (const std::string& line : SplitCrLf(program)) {
    if (line.rfind("DSEG     SEGMENT", 0) == 0) in_data = true;
    else if (line.rfind("DSEG     ENDS", 0) == 0) in_data = false;
    else if (line.find("MOV       AH,40H") != std::string::npos) m.prints_by_length = true;
    if (!in_data) continue;
    if (line.rfind("MSGLEN   EQU       $-MSG", 0) == 0) {
      m.length = m.bytes.size();
      continue;
    }
    std::string_view rest = line;
    if (rest.rfind("MSG ", 0) == 0) rest.remove_prefix(3);
    const std::string body = Trim(rest);
    if (body.rfind("DB ", 0) != 0) continue;
    if (!AddOperands(std::string_view(body).substr(3), m.bytes, m.error)) return m;
  }
  if (!m.bytes.empty() && m.bytes.back() == '$') m.bytes.pop_back();  // the closing DB '$'
  return m;
}

using Screen = std::array<std::string, kGridRows + 1>;  // rows 1..25, 80 characters each

Screen BlankScreen() {
  Screen screen;
  for (std::string& row : screen) row.assign(kGridColumns, ' ');
  return screen;
}

// DOS output on the PC screen from the top-left corner: a character goes at the cursor, and
// after column 80 the cursor goes to the next line; CR to column 1, LF one line down, BS one
// column left, a tab to the next multiple of 8 columns, a bell shows nothing, and an escape
// starts a sequence for the ANSI driver (taken here as showing nothing).
Screen Print(std::string_view bytes) {
  Screen screen = BlankScreen();
  int col = 1, row = 1;
  for (const char c : bytes) {
    if (c == 13) {
      col = 1;
    } else if (c == 10) {
      ++row;
    } else if (c == 8) {
      col = std::max(1, col - 1);
    } else if (c == 9) {
      col = std::min(kGridColumns, (col - 1) / 8 * 8 + 9);
    } else if (c == 7 || c == 27) {
    } else {
      if (row <= kGridRows) screen[static_cast<std::size_t>(row)][static_cast<std::size_t>(col - 1)] = c;
      if (++col > kGridColumns) {
        col = 1;
        ++row;
      }
    }
  }
  return screen;
}

std::string PrintedBytes(const Message& m) {
  if (m.prints_by_length) return m.length ? m.bytes.substr(0, *m.length) : "<no MSGLEN>";
  return m.bytes.substr(0, m.bytes.find('$'));
}

// What the design's written area shows: its rows and columns, blanks elsewhere; the bytes DOS
// acts on show as blanks.
Screen Shown(const Design& d) {
  Screen screen = BlankScreen();
  for (int row = d.Used.FirstRow; row <= d.Used.LastRow; ++row)
    for (int col = d.Used.FirstCol; col <= d.Used.LastCol; ++col) {
      const std::uint8_t ch = d.CharGrid.Get(col, row);
      const bool acted_on = ch == 7 || ch == 8 || ch == 9 || ch == 10 || ch == 13 || ch == 27;
      screen[static_cast<std::size_t>(row)][static_cast<std::size_t>(col - 1)] =
          acted_on ? ' ' : static_cast<char>(ch);
    }
  return screen;
}

void ExpectPrintsTheDesign(Design d) {
  TrimUsedRows(d);
  const std::string program = BuildAsmProgram(d).bytes;
  for (const std::string& line : SplitCrLf(program))
    EXPECT_LE(line.size(), 128u) << "a line an assembler of the period refuses: " << line;
  const Message m = ReadMessage(program);
  ASSERT_TRUE(m.error.empty()) << m.error;
  const Screen printed = Print(PrintedBytes(m)), shown = Shown(d);
  for (int row = 1; row <= kGridRows; ++row)
    EXPECT_EQ(printed[static_cast<std::size_t>(row)], shown[static_cast<std::size_t>(row)])
        << "row " << row;
}

TEST(AsmReadBack, TextWithApostrophesPrintsAsDrawn) {
  Design d = BlankDesign({5, 40, 3, 9});
  PutText(d, 5, 4, "It's Bob's 'quoted' word", 7);
  PutText(d, 5, 6, "\xC9\xCD\xCD\xBB", 7);
  PutText(d, 5, 7, "\xC8\xCD\xCD\xBC  ''", 7);
  PutText(d, 5, 8, std::string("a\0cell\0", 7), 7);
  ExpectPrintsTheDesign(d);
}

TEST(AsmReadBack, FullWidthPictureWithAPriceIsNotCutOrDoubleSpaced) {
  Design d = BlankDesign({1, 80, 1, 24});
  for (int row = 2; row <= 6; ++row) PutText(d, 1, row, std::string(80, '\xB1'), 7);
  PutText(d, 10, 4, " Price: $5.00 ", 7);
  PutText(d, 10, 8, "Total $ ", 7);
  ExpectPrintsTheDesign(d);
}

TEST(AsmReadBack, EveryByteQuotesAndArrowsKeepTheirColumnsOnShortLines) {
  Design d = BlankDesign({1, 80, 1, 20});
  for (int code = 0; code < 256; ++code)
    PutText(d, 1 + code % 64, 1 + code / 64, std::string(1, static_cast<char>(code)), 7);
  std::string arrows;
  for (int i = 0; i < 40; ++i) arrows += i % 2 ? "\x1A" : "'";
  PutText(d, 1, 6, arrows + arrows, 7);
  PutText(d, 1, 8, std::string(79, '\''), 7);
  PutText(d, 2, 10, "Price $5 \x1B[2J\x07\x08\x09\x0A\x0D end", 7);
  PutText(d, 1, 12, std::string(80, '\''), 7);
  ExpectPrintsTheDesign(d);
}

TEST(AsmReadBack, ADesignOfNothingButActedOnBytesPrintsBlankRowsInPlace) {
  Design d = BlankDesign({3, 14, 2, 4});
  PutText(d, 3, 2, "\x07\x08\x09\x0A\x0D\x1B\x07\x08\x09\x0A\x0D\x1B", 7);
  PutText(d, 9, 4, "\x1B\x0D", 7);
  ExpectPrintsTheDesign(d);
  PutText(d, 14, 4, "X", 7);  // and a character after them stays in its column
  ExpectPrintsTheDesign(d);
}

TEST(AsmReadBack, ReaderRefusesWhatMasmRefuses) {
  Message m;
  EXPECT_FALSE(AddOperands("'It's'", m.bytes, m.error));
  EXPECT_FALSE(AddOperands("'',CR", m.bytes, m.error));
  EXPECT_FALSE(AddOperands(std::string("'a\0b'", 5), m.bytes, m.error));
}

}  // namespace
}  // namespace velm
