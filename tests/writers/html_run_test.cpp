// The web page of a design in a real browser (headless Chromium): every cell's glyph and
// colours as the page shows them, the fields in their places, typing into them, and the
// teletype lines typed out.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "commands/input_fields.h"
#include "files/design_file.h"
#include "platform/cp437.h"
#include "support/missing_tool.h"
#include "support/temp_folder.h"
#include "support/tmux_pane.h"

namespace velm {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Reads back what the page shows once its teletype lines are typed, types into its fields and
// puts it all, as base64 JSON, into the page for --dump-dom to print.
constexpr std::string_view kProbe = R"(<script>
function probe() {
  if (document.body.dataset.typed !== "yes") return setTimeout(probe, 10);
  // Blinking cells read in their colours, at the start of the blink.
  for (const a of document.getAnimations()) { a.pause(); a.currentTime = 0; }
  const rows = [], inputs = [];
  const width = document.querySelector("#screen .row span").getBoundingClientRect().width /
                document.querySelector("#screen .row span").textContent.length;
  const left = document.querySelector("#screen").getBoundingClientRect().left;
  document.querySelectorAll("#screen .row").forEach((line, r) => {
    const cells = [];
    for (const node of line.children) {
      if (node.tagName === "INPUT") {
        const box = node.getBoundingClientRect();
        const style = getComputedStyle(node);
        inputs.push({name: node.name, row: r + 1, col: cells.length + 1, size: Number(node.size),
                     at: (box.left - left) / width, width: box.width / width,
                     color: style.color, background: style.backgroundColor});
        for (let i = 0; i < Number(node.size); i++) cells.push(null);
        continue;
      }
      const style = getComputedStyle(node);
      for (const ch of node.textContent)
        cells.push([ch, style.color, style.backgroundColor, style.animationName === "blink"]);
    }
    rows.push(cells);
  });
  const typed = {};
  for (const [name, text] of TYPING) {
    const input = document.querySelector(`input[name="${name}"]`);
    input.focus();
    document.execCommand("insertText", false, text);
    input.dispatchEvent(new Event("input"));
    typed[name] = input.validity.valid;
  }
  const values = Object.fromEntries(new FormData(document.querySelector("form")));
  const result = document.createElement("pre");
  result.id = "result";
  result.textContent = btoa(unescape(encodeURIComponent(JSON.stringify({rows, inputs, typed, values}))));
  document.body.append(result);
}
addEventListener("load", probe);
</script>
)";

// Turns the probe's base64 back into its JSON bytes. Six bits per digit are shifted into value,
// and once 8 or more are waiting the top 8 of them leave as a byte. "QUI=" runs so: Q (16) and U
// (20) make 1044 with 12 bits, and 1044 >> 4 is 65, 'A'; I (8) makes 66824 with 10 bits, and 66824
// >> 2 masked to 8 bits is 66, 'B'. The 2 bits left over are dropped.
std::string Base64Decode(std::string_view text) {
  std::string out;
  int bits = 0, value = 0;
  for (const char c : text) {
    const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* at = std::strchr(digits, c);
    // strchr also finds the terminating null of digits, so a null byte would pass as digit 64
    // without its own test. Padding, line breaks and other characters outside the alphabet are
    // skipped and add no bits.
    if (c == '=' || at == nullptr || c == '\0') continue;
    value = value << 6 | static_cast<int>(at - digits);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      // Earlier bits stay in value above the wanted byte, so the mask is what keeps them out of
      // the result.
      out.push_back(static_cast<char>((value >> bits) & 0xFF));
    }
  }
  return out;
}

// The spelling is the one getComputedStyle gives, with a blank after each comma, since the tests
// compare it as text. The colour indexes the table unchecked and must be 0 to 15: callers mask
// with 15 for text and with 7 for backgrounds.
std::string Rgb(int colour) {
  constexpr std::array<const char*, 16> kRgb = {
      "0, 0, 0", "0, 0, 170", "0, 170, 0", "0, 170, 170", "170, 0, 0", "170, 0, 170", "170, 85, 0", "170, 170, 170",
      "85, 85, 85", "85, 85, 255", "85, 255, 85", "85, 255, 255", "255, 85, 85", "255, 85, 255", "255, 255, 85",
      "255, 255, 255"};
  return std::string("rgb(") + kRgb[static_cast<std::size_t>(colour)] + ")";
}

// All 32 text colours on all 16 backgrounds, every code, to column 80 and row 24; fields of
// each type at the edges; a teletype line.
Design PageDesign() {
  Design d;
  ResetDesign(d);
  for (int row = 1; row <= 24; ++row)  // row 25 is no part of a design file
    for (int col = 1; col <= 80; ++col) {
      // One running index drives the three grids. Colour pairs repeat after 32 * 16 = 512 cells,
      // so the 1920 cells hold each pair at least three times. A code comes back after 256 cells
      // with its background moved on by 8, and so is seen both blinking for its background and on
      // a background below 8.
      const int i = (row - 1) * 80 + (col - 1);
      d.CharGrid.Set(col, row, static_cast<std::uint8_t>(i % 256));
      d.ForeGrid.Set(col, row, static_cast<std::uint8_t>(i % 32));
      d.BackGrid.Set(col, row, static_cast<std::uint8_t>((i / 32) % 16));
    }
  d.Used = {1, 80, 1, 24};
  // Slots count from 1, hence the increment before the use. The order of the calls sets the slots,
  // and the second "city" is the one the page renames to city_2.
  const auto add = [&](FieldType type, int col, int row, const char* name, int length) {
    d.InputFields.Set(++d.InputFieldCount, BuildInputField(type, col, row, name, length));
    d.HasInputFields = true;
  };
  add(FieldType::String, 75, 3, "city", 10);  // cut to the 6 columns its row holds
  // With length 0 the numeric fields come out 8 cells wide, as the places table below expects;
  // from column 73 that ends exactly at column 80.
  add(FieldType::Integer, 73, 24, "count", 0);
  add(FieldType::Real, 1, 10, "price", 0);
  add(FieldType::String, 30, 12, "city", 4);  // a second "city"
  // The text carries the characters HTML has to escape. Its 21 letters cover columns 5 to 25 of
  // row 20, and the delay of 1 keeps the typing far inside the browser's time budget.
  d.Teletypes.Set(1, {5, 20, 880, 1, 12, "HELLO <there> & \"you\""});
  d.TeletypeCount = 1;
  d.HasTeletype = true;
  return d;
}

// The design goes the whole way a user's would: saved as a design file, exported by the real
// binary, and loaded by the browser with the probe added. The probe reports the page as JSON,
// which is compared with the design still in memory.
TEST(HtmlRun, ThePageShowsEveryCellInItsColoursAndItsFormTakesTheEntries) {
  if (testing::RunCommand({"chromium", "--version"}).status != 0)
    return test::SkipOrFailWithout("chromium is missing (Debian package chromium)");
  test::TempFolder folder("velm-html");
  const fs::path dir = folder.path();
  const Design design = PageDesign();
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the export reads it.
  std::ofstream(dir / "PAGE.VSD", std::ios::binary) << DesignFileBytes(design);
  const auto exported = testing::RunCommand({VELM_BINARY, "--export", "html", (dir / "PAGE.VSD").string()});
  ASSERT_EQ(exported.status, 0) << exported.output;
  std::ifstream in(dir / "PAGE.HTML", std::ios::binary);
  std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // An insert at npos would throw, so a page without the tag has to stop the test here.
  ASSERT_NE(page.find("</body>"), std::string::npos);
  // TYPING is declared ahead of the probe that loops over it. The entries test the limits:
  // "Amsterdam" has 9 letters for 6 cells, and 99999 is a number the field must mark as invalid.
  page.insert(page.find("</body>"),
              "<script>const TYPING = [[\"city\", \"Amsterdam\"], [\"count\", \"99999\"], [\"price\", \"3.5\"], "
              "[\"city_2\", \"Oslo\"]];</script>" + std::string(kProbe));
  std::ofstream(dir / "probe.html", std::ios::binary) << page;
  const auto run = testing::RunCommand({"chromium", "--headless", "--no-sandbox", "--disable-gpu",
                                        "--virtual-time-budget=20000", "--window-size=1000,600", "--dump-dom",
                                        "file://" + (dir / "probe.html").string()},
                                       std::chrono::milliseconds(60000));
  // The probe builds this element through createElement, so its own source, which the dump also
  // prints, does not contain the tag and cannot be found by mistake.
  const std::size_t start = run.output.find("<pre id=\"result\">");
  ASSERT_NE(start, std::string::npos) << run.output.substr(0, 2000);
  const std::size_t from = start + std::string_view("<pre id=\"result\">").size();
  // Base64 has no characters that the dump would write as entities, so the glyphs <, > and & in
  // the report survive the trip through HTML.
  const Json shown = Json::parse(Base64Decode(run.output.substr(from, run.output.find("</pre>", from) - from)));

  // Every cell outside the fields: its glyph and colours under the attribute rule.
  std::vector<std::string> wrong;
  // Must stay the same as the teletype text in PageDesign, with the column, row and colour used
  // below.
  const std::string teletype = "HELLO <there> & \"you\"";
  // The page has a 25th row although the file stores 24; it is compared with what ResetDesign left
  // in the design.
  for (int row = 1; row <= 25; ++row) {
    const Json& cells = shown["rows"][static_cast<std::size_t>(row - 1)];
    // The probe adds one null for each cell of an input's size, so columns after a field keep
    // their numbers and a field of the wrong size shows up as a wrong count.
    ASSERT_EQ(cells.size(), 80u) << "row " << row;
    for (int col = 1; col <= 80; ++col) {
      const Json& cell = cells[static_cast<std::size_t>(col - 1)];
      if (cell.is_null()) continue;  // an input
      int fore = design.ForeGrid.Get(col, row), back = design.BackGrid.Get(col, row);
      std::uint8_t code = design.CharGrid.Get(col, row);
      const bool typed = row == 20 && col >= 5 && col < 5 + static_cast<int>(teletype.size());
      // The typed line hides the design's cell, colours included, so this has to come before blink
      // is worked out: the line itself does not blink.
      if (typed) code = static_cast<std::uint8_t>(teletype[static_cast<std::size_t>(col - 5)]), fore = 12, back = 0;
      std::string glyph;
      AppendUtf8(glyph, code == 0 ? U' ' : Cp437ToUnicode(code));
      // Text colour 26 on background 9 is expected as 10 on 1, blinking. Either a text colour from
      // 16 or a background from 8 is enough.
      const bool blink = fore >= 16 || back >= 8;
      if (cell[0] != glyph || cell[1] != Rgb(fore & 15) || cell[2] != Rgb(back & 7) || cell[3] != blink)
        wrong.push_back(std::to_string(col) + "," + std::to_string(row) + ": " + cell.dump());
    }
  }
  EXPECT_EQ(wrong.size(), 0u) << (wrong.empty() ? "" : wrong.front());

  // The fields where the design has them, as wide as their rows hold.
  const Json& inputs = shown["inputs"];
  // The loop below reads the inputs by index, so a wrong count ends the test first.
  ASSERT_EQ(inputs.size(), 4u);
  const struct {
    const char* name;
    int row, col, size;
  } places[] = {{"city", 3, 75, 6}, {"price", 10, 1, 8}, {"city_2", 12, 30, 4}, {"count", 24, 73, 8}};
  // The inputs arrive in page order, top row first, not in slot order: count is in slot 2 but
  // comes last, on row 24.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(inputs[i]["name"], places[i].name);
    EXPECT_EQ(inputs[i]["row"], places[i].row);
    EXPECT_EQ(inputs[i]["col"], places[i].col);
    EXPECT_EQ(inputs[i]["size"], places[i].size);
    // Positions are measured in cell widths from the screen's left edge, so column 75 should lie
    // at 74. The tolerance is a twentieth of a cell, for fractions in the browser's layout.
    EXPECT_NEAR(inputs[i]["at"].get<double>(), places[i].col - 1, 0.05) << places[i].name;
    EXPECT_NEAR(inputs[i]["width"].get<double>(), places[i].size, 0.05) << places[i].name;
  }
  // Typed into in the colours of the field's first cell: 75,3 holds code 234 in 10 on 7.
  EXPECT_EQ(inputs[0]["color"], Rgb(10));
  EXPECT_EQ(inputs[0]["background"], Rgb(7));
  // The form data keeps 99999 even though the field is invalid; the refusal shows in the validity
  // flags compared next.
  EXPECT_EQ(shown["values"], Json({{"city", "Amster"}, {"count", "99999"}, {"price", "3.5"}, {"city_2", "Oslo"}}));
  EXPECT_EQ(shown["typed"], Json({{"city", true}, {"count", false}, {"price", true}, {"city_2", true}}))
      << "99999 is no Integer";
}

// The page types a teletype line as the editor plays it back and as the program writers'
// routines do: each letter's tone and its delay first, then the letter, then twice the delay.
// Chromium's virtual time makes the times exact.
TEST(HtmlRun, ATeletypeLineIsTypedAtThePaceOfTheEditorsPlayback) {
  if (testing::RunCommand({"chromium", "--version"}).status != 0)
    return test::SkipOrFailWithout("chromium is missing (Debian package chromium)");
  test::TempFolder folder("velm-html-pace");
  const fs::path dir = folder.path();
  constexpr int kDelay = 40;
  Design design;
  ResetDesign(design);
  design.Used = {1, 10, 1, 3};
  // The watching script reads columns 5 to 7 of the second row and the letters ABC, so it has to
  // change together with this line.
  design.Teletypes.Set(1, {5, 2, 440, kDelay, 15, "ABC"});
  design.TeletypeCount = 1;
  design.HasTeletype = true;
  std::ofstream(dir / "PACE.VSD", std::ios::binary) << DesignFileBytes(design);
  const auto exported = testing::RunCommand({VELM_BINARY, "--export", "html", (dir / "PACE.VSD").string()});
  ASSERT_EQ(exported.status, 0) << exported.output;
  std::ifstream in(dir / "PACE.HTML", std::ios::binary);
  std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Each letter's time from the start of the page's scripts, as it appears on the screen.
  const std::string watch = R"(<script>
const shownAt = [];
new MutationObserver(() => {
  const row = document.querySelectorAll("#screen .row")[1].textContent;
  while (shownAt.length < 3 && row.substr(4, 3)[shownAt.length] === "ABC"[shownAt.length])
    shownAt.push(performance.now());
}).observe(document.querySelector("#screen"), {childList: true, subtree: true, characterData: true});
const scriptsStart = performance.now();
</script>
)";
  const std::size_t scripts = page.find("<script>");
  ASSERT_NE(scripts, std::string::npos);
  // The place matters on both sides: the watcher looks up #screen as it runs, so that must be
  // parsed already, and it has to start its clock and observer before the page's own script begins
  // typing.
  page.insert(scripts, watch);
  // The closing tag is searched for again because the first insert moved it. Whole numbers in
  // brackets need no base64 to pass through the dump.
  page.insert(page.find("</body>"), R"(<script>
(function wait() {
  if (document.body.dataset.typed !== "yes") return setTimeout(wait, 5);
  const result = document.createElement("pre");
  result.id = "result";
  result.textContent = JSON.stringify(shownAt.map(t => Math.round(t - scriptsStart)));
  document.body.append(result);
})();
</script>
)");
  std::ofstream(dir / "pace.html", std::ios::binary) << page;
  const auto run = testing::RunCommand({"chromium", "--headless", "--no-sandbox", "--disable-gpu",
                                        "--virtual-time-budget=5000", "--dump-dom",
                                        "file://" + (dir / "pace.html").string()},
                                       std::chrono::milliseconds(60000));
  const std::size_t start = run.output.find("<pre id=\"result\">");
  ASSERT_NE(start, std::string::npos) << run.output.substr(0, 2000);
  const std::size_t from = start + std::string_view("<pre id=\"result\">").size();
  const Json times = Json::parse(run.output.substr(from, run.output.find("</pre>", from) - from));
  // Letters that appear together are recorded in one callback with nearly equal times, so they
  // still count as three here and fail on the gaps below.
  ASSERT_EQ(times.size(), 3u) << times.dump();
  EXPECT_GE(times[0].get<int>(), kDelay) << "the first letter comes after its tone: " << times.dump();
  for (std::size_t i = 1; i < times.size(); ++i)
    EXPECT_GE(times[i].get<int>() - times[i - 1].get<int>(), 3 * kDelay - 2)
        << "a letter every three delays: " << times.dump();
}

}  // namespace
}  // namespace velm
