/*
 * Builds the whole page in one string: the head with its style rules, a form with one div for each
 * screen row, then the teletype lines as a script array that the fixed script plays. The placed
 * fields are gathered once and handed to every row, which writes an input where a field starts and
 * skips the cells under it. Spans, inputs and typed letters name their colours through ClassOf, so
 * the rules written in the head have to cover every number it can give. The array must come before
 * kScript, which reads it by the name teletype as soon as it runs.
 */
#include "writers/html_writer.h"

#include <array>
#include <cstdio>
#include <vector>

#include "editor/placed_field.h"
#include "platform/cp437.h"
#include "platform/pc_palette.h"
#include "platform/screen_memory.h"

namespace velm {

namespace {

// The PC's 16 text colours.
// A PC colour as CSS writes it ("#aa5500").
std::string CssColour(std::size_t colour) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string text = "#";
  // Takes the packed colour four bits at a time from the top, so leading zeros are kept: 0xAA5500
  // gives a, a, 5, 5, 0, 0.
  for (int shift = 20; shift >= 0; shift -= 4) text += kDigits[(kPcPalette[colour] >> shift) & 0xF];
  return text;
}

// Text colour 14 on background 1, blinking, gives "f14 b1 k". The names have to match the .f and
// .b rules that BuildHtmlPage writes and the .k rule in kStyleHead; the script also sets this same
// string as the class of each letter it types.
std::string ClassOf(const ShownColours& look) {
  return "f" + std::to_string(look.fore) + " b" + std::to_string(look.back) + (look.blink ? " k" : "");
}

// Text for the page: a cell's glyph, with the characters HTML gives a meaning escaped.
void AppendCellText(std::string& out, std::uint8_t code) {
  // Each byte has to end up as one character of the parsed page, because the script's put() takes
  // the length of a span's text as its width in columns. An escape such as &amp; counts as one
  // there.
  switch (code) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case 0: out += ' '; return;  // shows as a blank
    default: AppendUtf8(out, Cp437ToUnicode(code));
  }
}

// Serves the page title as well as the placeholders. Codes below 32 become blanks here, where
// AppendCellText shows the glyph of 1 to 31; either way one byte stays one character.
std::string AttributeText(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto code = static_cast<std::uint8_t>(c);
    if (c == '"') out += "&quot;";
    else if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (code < 32) out += ' ';
    else AppendUtf8(out, Cp437ToUnicode(code));
  }
  return out;
}

// A string for the inline script, in double quotes.
std::string ScriptString(std::string_view bytes) {
  std::string out = "\"";
  for (const char c : bytes) {
    const auto code = static_cast<std::uint8_t>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '<') {
      out += "\\u003c";  // never a "</script>"
    } else if (code == 0) {
      // A zero byte is typed as a blank, so the letters after it keep their columns.
      out += ' ';
    } else {
      AppendUtf8(out, Cp437ToUnicode(code));
    }
  }
  return out + "\"";
}

// Matches only the cell where a field starts. The pointer it returns points into the vector, so
// the list must not change while it is in use. If two fields start in the same cell, the earlier
// one in the list is found.
const PlacedField* FieldAt(const std::vector<PlacedField>& fields, int col, int row) {
  for (const PlacedField& f : fields)
    if (f.row == row && f.col == col) return &f;
  return nullptr;
}

// A field is typed into in its colours as every program writer gives them (InputFieldColours:
// its first cell's, light grey on black for an empty one).
std::string InputFor(const Design& d, const PlacedField& f) {
  const std::optional<ProgramColours> colours = InputFieldColours(d, f.slot);
  const ShownColours look = colours ? ShowColours(colours->text, colours->back) : ShowColours(7, 0);
  // The size attribute does more than set a look: put() reads it to count the columns an input
  // covers, so it has to equal the number of cells RowHtml skips.
  std::string input = "<input class=\"" + ClassOf(look) + "\" name=\"" + f.identifier +
                      "\" id=\"" + f.identifier + "\" style=\"width:" + std::to_string(f.length) +
                      "ch\" size=\"" + std::to_string(f.length) + "\" maxlength=\"" +
                      std::to_string(f.length) + "\" autocomplete=\"off\"";
  switch (f.type) {
    case FieldType::Integer:
      // The pattern checks only the shape, so 99999 passes it; the script picks out inputs that
      // have data-min and reports that value as out of range.
      input += " inputmode=\"numeric\" pattern=\"-?[0-9]+\" data-min=\"-32768\" data-max=\"32767\"";
      break;
    case FieldType::Real:
      // Accepts 5, 5., .5 and 1e-3, but not a lone point or minus sign. Without data-min the
      // script leaves the range unchecked.
      input += " inputmode=\"decimal\" pattern=\"-?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][-+]?[0-9]+)?\"";
      break;
    case FieldType::String: {
      // The cells under it (the field's marks) show until something is typed, as the editor
      // and the programs show them.
      std::string marks;
      for (int col = f.col; col < f.col + f.length; ++col) marks.push_back(static_cast<char>(d.CharGrid.Get(col, f.row)));
      input += " placeholder=\"" + AttributeText(marks) + "\"";
      break;
    }
  }
  return input + ">";
}

// One row: runs of cells in one look as spans, an input in place of the cells a field takes.
std::string RowHtml(const Design& d, const std::vector<PlacedField>& fields, int row) {
  std::string out = "<div class=\"row\">";
  bool in_span = false;  // a span is open, in the look `open`
  // This first value is not compared with anything: while in_span is false the test below opens a
  // span before it looks at the colours.
  ShownColours open = ShowColours(7, 0);
  for (int col = 1; col <= kGridColumns; ++col) {
    const ShownColours look = ShowColours(d.ForeGrid.Get(col, row), d.BackGrid.Get(col, row));
    if (const PlacedField* field = FieldAt(fields, col, row)) {
      // The span is closed first so that the input is a direct child of the row, where put() looks
      // for it.
      if (in_span) out += "</span>";
      in_span = false;
      out += InputFor(d, *field);
      // The loop adds the last step itself: a field of length 5 at column 10 sets col to 14, and
      // the next cell written is column 15.
      col += field->length - 1;
      continue;
    }
    // Looks are compared as they show, not as the numbers in the grids, so stored colours that
    // differ but show alike share one span.
    if (!in_span || !(open == look)) {
      if (in_span) out += "</span>";
      out += "<span class=\"" + ClassOf(look) + "\">";
      open = look;
      in_span = true;
    }
    AppendCellText(out, d.CharGrid.Get(col, row));
  }
  if (in_span) out += "</span>";
  return out + "</div>\n";
}

// Left open on purpose: BuildHtmlPage adds the colour rules and then the closing tag. The pre
// setting keeps runs of blanks, without which the columns would collapse. Blinking makes only the
// text transparent, so the cell's background stays.
constexpr std::string_view kStyleHead =
    "<style>\n"
    "body { margin: 0; background: #000000; }\n"
    "#screen { display: inline-block; font: 16px/1 \"DejaVu Sans Mono\", \"Liberation Mono\", monospace; }\n"
    ".row { display: flex; height: 1em; white-space: pre; }\n"
    ".row > span { height: 1em; line-height: 1em; }\n"
    "input { font: inherit; width: 1ch; height: 1em; margin: 0; padding: 0; border: 0; outline: none; vertical-align: top; box-sizing: content-box; }\n"
    "input { box-shadow: inset 0 -2px 0 currentColor; }\n"
    "input::placeholder { color: inherit; opacity: 1; }\n"
    "input:invalid { text-decoration: underline wavy; }\n"
    ".k { animation: blink 1.07s step-end infinite; }\n"
    "@keyframes blink { 50% { color: transparent; } }\n";

// put() walks the row's children, adding up widths until it reaches the column. Writing column 3
// of a span "abcde" that starts in column 1 leaves "ab", the new letter and "de", the last in a
// copy of the span so it keeps its class. A letter that would land on an input is dropped.
constexpr std::string_view kScript =
    "<script>\n"
    "\"use strict\";\n"
    "// Number fields: the range a pattern cannot say.\n"
    "for (const input of document.querySelectorAll(\"input[data-min]\")) {\n"
    "  input.addEventListener(\"input\", () => {\n"
    "    const n = Number(input.value);\n"
    "    input.setCustomValidity(input.value === \"\" || input.validity.patternMismatch ||\n"
    "      (n >= Number(input.dataset.min) && n <= Number(input.dataset.max)) ? \"\" : \"out of range\");\n"
    "  });\n"
    "}\n"
    "// The teletype lines, typed letter by letter at the editor's pace (the tone for the delay,\n"
    "// the letter, twice the delay); the tones sound once the page was clicked.\n"
    "let audio = null;\n"
    "addEventListener(\"click\", () => { if (!audio) audio = new AudioContext(); });\n"
    "function tone(hz, ms) {\n"
    "  if (!audio || hz < 20 || hz > 20000) return;\n"
    "  const o = audio.createOscillator();\n"
    "  o.type = \"square\"; o.frequency.value = hz; o.connect(audio.destination);\n"
    "  o.start(); o.stop(audio.currentTime + ms / 1000);\n"
    "}\n"
    "// Puts one character into a cell of the screen, splitting the run that holds it.\n"
    "function put(row, col, ch, cls) {\n"
    "  const line = document.querySelectorAll(\"#screen .row\")[row - 1];\n"
    "  let at = 1;\n"
    "  for (const node of line.children) {\n"
    "    const width = node.tagName === \"INPUT\" ? Number(node.size) : node.textContent.length;\n"
    "    if (col < at + width) {\n"
    "      if (node.tagName === \"INPUT\") return;\n"
    "      const text = node.textContent, i = col - at;\n"
    "      const before = text.slice(0, i), after = text.slice(i + 1);\n"
    "      const cell = document.createElement(\"span\");\n"
    "      cell.className = cls; cell.textContent = ch;\n"
    "      node.after(cell);\n"
    "      if (after) { const rest = node.cloneNode(); rest.textContent = after; cell.after(rest); }\n"
    "      if (before) node.textContent = before; else node.remove();\n"
    "      return;\n"
    "    }\n"
    "    at += width;\n"
    "  }\n"
    "}\n"
    "async function typeLines() {\n"
    "  for (const [col, row, hz, ms, cls, text] of teletype) {\n"
    "    let c = col;\n"
    "    for (const ch of text) {\n"
    "      if (c > 80) break;\n"
    "      tone(hz, ms);\n"
    "      await new Promise(done => setTimeout(done, ms));\n"
    "      put(row, c++, ch, cls);\n"
    "      await new Promise(done => setTimeout(done, 2 * ms));\n"
    "    }\n"
    "  }\n"
    "  document.body.dataset.typed = \"yes\";\n"
    "}\n"
    "typeLines();\n"
    "</script>\n";

}  // namespace

GeneratedFile BuildHtmlPage(const Design& d, std::string_view program_name) {
  const std::vector<PlacedField> fields = DesignFields(d);
  std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                    AttributeText(program_name) + "</title>\n";
  out += kStyleHead;
  for (std::size_t i = 0; i < kPcPalette.size(); ++i)
    out += ".f" + std::to_string(i) + " { color: " + CssColour(i) + "; }\n";
  // Only 0 to 7 are needed, since a background from 8 up shows as its low three bits with the cell
  // blinking.
  for (std::size_t i = 0; i < 8; ++i)
    out += ".b" + std::to_string(i) + " { background: " + CssColour(i) + "; }\n";
  out += "</style>\n</head>\n<body>\n<form id=\"design\" name=\"design\">\n<div id=\"screen\">\n";
  for (int row = 1; row <= kGridRows; ++row) out += RowHtml(d, fields, row);
  out += "</div>\n</form>\n<script>\nconst teletype = [\n";
  // Keeps a negative or too large count from running the loop outside the table's slots.
  const int lines = std::clamp<int>(d.TeletypeCount, 0, kTableSlots);
  for (int slot = 1; slot <= lines; ++slot) {
    const TeletypeLine t = d.Teletypes.Get(slot);
    // There is no upper limit on the column here: the script stops a line once it passes column
    // 80, so one that starts beyond it types nothing.
    if (t.Col <= 0 || t.Row <= 0 || t.Row > kGridRows) continue;  // kept, not played
    // Typed in the line's own text colour on black, as the editor plays it back.
    out += "  [" + std::to_string(t.Col) + ", " + std::to_string(t.Row) + ", " +
           std::to_string(t.Frequency) + ", " + std::to_string(std::max<int>(t.DelayFactor, 0)) + ", \"" +
           ClassOf(ShowColours(t.Fore, 0)) + "\", " + ScriptString(t.Text) + "],\n";
  }
  // The comma after the last entry is valid in a script array, and with no lines the array is
  // simply empty.
  out += "];\n</script>\n";
  out += kScript;
  out += "</body>\n</html>\n";
  GeneratedFile file;
  file.bytes = std::move(out);
  file.SetsColours = false;
  return file;
}

}  // namespace velm
