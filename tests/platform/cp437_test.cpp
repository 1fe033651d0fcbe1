#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <optional>
#include <set>

namespace velm {
namespace {

struct GlyphCase {
  std::uint8_t code;
  char32_t glyph;
};

// Codes whose glyphs a design is made of, and the edges of the table.
constexpr GlyphCase kGlyphCases[] = {
    {0, U' '},   {1, U'☺'},   {2, U'☻'},   {7, U'•'},   {13, U'♪'},       {27, U'←'},  {31, U'▼'},
    {32, U' '},  {65, U'A'},  {126, U'~'}, {127, U'⌂'}, {128, U'Ç'},      {130, U'é'}, {176, U'░'},
    {179, U'│'}, {196, U'─'}, {201, U'╔'}, {205, U'═'}, {219, U'█'},      {220, U'▄'}, {224, U'α'},
    {227, U'π'}, {249, U'∙'}, {250, U'·'}, {254, U'■'}, {255, U'\u00A0'},
};

TEST(Cp437, ShowsEachCodeAsItsGlyph) {
  for (const auto& c : kGlyphCases)
    EXPECT_EQ(Cp437ToUnicode(c.code), c.glyph) << "code " << int(c.code);
}

struct TypedCase {
  char32_t typed;
  std::optional<std::uint8_t> code;
};

constexpr TypedCase kTypedCases[] = {
    {U'é', 130},
    {U'═', 205},
    {U'█', 219},
    {U'☺', 1},
    {U'⌂', 127},
    {U'a', 97},
    {U' ', 32},
    {U'\u00A0', 255},
    // Control keys stay themselves, not the glyphs shown for those codes.
    {U'\x01', 1},
    {U'\x08', 8},
    {U'\x1b', 27},
    {U'\x7f', 127},
    // Characters code page 437 lacks.
    {U'€', std::nullopt},
    {U'日', std::nullopt},
    {U'\u00AD', std::nullopt},
    {U'\U0001F600', std::nullopt},
};

TEST(Cp437, TypedCharactersBecomeCodes) {
  for (const auto& c : kTypedCases)
    EXPECT_EQ(UnicodeToCp437(c.typed), c.code) << "U+" << std::hex << unsigned(c.typed);
}

TEST(Cp437, EveryGlyphLeadsBackToItsCode) {
  for (int code = 1; code < 256; ++code) {
    const auto ch = static_cast<std::uint8_t>(code);
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(ch)), ch) << "code " << code;
  }
}

TEST(Cp437, GlyphsAreDistinct) {
  std::set<char32_t> glyphs;
  for (int code = 1; code < 256; ++code)
    glyphs.insert(Cp437ToUnicode(static_cast<std::uint8_t>(code)));
  EXPECT_EQ(glyphs.size(), 255u);
}

// A glyph a terminal draws two columns wide (or not at all) would shift the rest of its row.
TEST(Cp437, EveryGlyphTakesOneTerminalColumn) {
  const char* previous = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = previous ? previous : "C";
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  for (int code = 0; code < 256; ++code) {
    const char32_t glyph = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(glyph)), 1) << "code " << code;
  }
  std::setlocale(LC_CTYPE, saved.c_str());
}

}  // namespace
}  // namespace velm
