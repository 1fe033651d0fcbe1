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

// Which text files are read as UTF-8: valid throughout, with a multi-byte character. The
// byte-at-a-time decoder says the same as the whole-text test.
TEST(Cp437, Utf8TextIsValidUtf8WithAMultiByteCharacter) {
  const struct {
    const char* what;
    std::string bytes;
    bool utf8;
  } cases[] = {
      {"letters and box glyphs", "Caf\xC3\xA9 \xE2\x95\x94", true},
      {"a four-byte character", "\xF0\x9F\x98\x80", true},
      {"plain ASCII", "Hello\r\n", false},
      {"ASCII control codes", "\x01\x1B[0m\x7F", false},
      {"empty", "", false},
      {"a byte order mark alone", "\xEF\xBB\xBF", true},
      {"a Latin-1 letter", "Caf\xE9", false},
      {"a code page 437 box", "\xC9\xCD\xBB", false},
      {"valid, then one invalid byte", "\xC3\xA9\xFF", false},
      {"an overlong slash", "\xC0\xAF", false},
      {"an overlong three-byte form", "\xE0\x80\xAF", false},
      {"a surrogate", "\xED\xA0\x80", false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false},
      {"a stray continuation byte", "a\x80", false},
      {"cut off at the end", "\xC3\xA9\xE2\x95", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsUtf8Text(c.bytes), c.utf8) << c.what;
    Utf8Decoder decoder;
    for (const char b : c.bytes) decoder.Take(static_cast<std::uint8_t>(b));
    EXPECT_EQ(decoder.IsUtf8Text(), c.utf8) << c.what;
  }
}

TEST(Cp437, Utf8CharactersMapToTheirGlyphsOrAQuestionMark) {
  const struct {
    char32_t ch;
    TextChar shown;
  } cases[] = {
      {U'A', {'A', false, false}},
      {U'\x1b', {27, false, false}},     // an escape acts
      {U'\u2190', {27, true, false}},    // its glyph is shown
      {U'\u2192', {26, true, false}},
      {U'\u25D9', {10, true, false}},
      {U'\u00E9', {130, true, false}},
      {U'\u2554', {201, true, false}},
      {U'\u00A0', {255, true, false}},
      {U'\u20AC', {'?', true, true}},    // the euro sign: code page 437 has none
      {U'\u0085', {'?', true, true}},    // a C1 control
      {U'\U0001F600', {'?', true, true}},
  };
  for (const auto& c : cases) {
    const TextChar got = Utf8TextChar(c.ch);
    EXPECT_EQ(got.code, c.shown.code) << std::hex << unsigned(c.ch);
    EXPECT_EQ(got.glyph, c.shown.glyph) << std::hex << unsigned(c.ch);
    EXPECT_EQ(got.missing, c.shown.missing) << std::hex << unsigned(c.ch);
  }
}

}  // namespace
}  // namespace velm
