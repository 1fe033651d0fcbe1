/*
 * Builds the title and help screens as fixed-width lines of code page 437 text, shows them and
 * waits for a key. Small helpers pad and frame the text, so the box edges line up as long as each
 * line keeps its width. DirectWrite selects the path for both screens: straight into screen memory
 * with explicit attributes, or through the console in its current colours. ShowTitle throws its
 * key away and leaves a cleared screen, while ShowHelp keeps the key in LastKey and then restores
 * the window, the design and the status line.
 */
#include "editor/screens.h"

#include <string_view>

namespace velm {

namespace {

// Frame characters of code page 437.
constexpr char kDoubleHorizontal = '\xCD', kDoubleVertical = '\xBA';
constexpr char kDoubleTopLeft = '\xC9', kDoubleTopRight = '\xBB';
constexpr char kDoubleBottomLeft = '\xC8', kDoubleBottomRight = '\xBC';
constexpr char kDoubleTeeLeft = '\xCC', kDoubleTeeRight = '\xB9';
constexpr char kHorizontal = '\xC4', kVertical = '\xB3';
constexpr char kTopLeft = '\xDA', kTopRight = '\xBF', kBottomLeft = '\xC0', kBottomRight = '\xD9';
// The first hangs a cell divider from a box's top edge, the second joins the divider to the bottom
// edge.
constexpr char kTeeDown = '\xC2', kTeeUp = '\xC1';

constexpr int kTitleInner = kTitleLineWidth - 2;  // 69 characters between the frame
constexpr int kHelpInner = kHelpLineWidth - 3;    // 67 characters, then the frame and a blank

std::string Run(char ch, int count) {
  // A negative count means no characters; converted to size_t unchecked, it would ask for an
  // enormous string and throw.
  return std::string(static_cast<std::size_t>(count > 0 ? count : 0), ch);
}
std::string Blanks(int count) { return Run(' ', count); }

// A title line: the inner text between two double bars, padded with blanks to 69.
std::string Framed(std::string_view inner) {
  std::string line(1, kDoubleVertical);
  line += inner.substr(0, kTitleInner);
  // The 1 taken off is the left bar already in the line. An inner text of 31 characters gets 69 -
  // 31 = 38 blanks; a longer one than 69 was cut above, so the line is 71 wide either way.
  line += Blanks(kTitleInner - static_cast<int>(line.size() - 1));
  line += kDoubleVertical;
  return line;
}

std::string Centred(std::string_view text) {
  // A text of 59 characters gets (69 - 59) / 2 = 5 blanks on each side. With 60 the division gives
  // 4, and Framed puts the remaining 5 on the right.
  const int left = (kTitleInner - static_cast<int>(text.size())) / 2;
  return Framed(Blanks(left) + std::string(text));
}

// One row of the language boxes: `indent` blanks, the cells between single bars, then blanks
// up to the frame.
std::string BoxRow(int indent, std::initializer_list<std::string_view> cells, char left,
                   char between, char right, bool rule) {
  std::string inner = Blanks(indent);
  inner += left;
  bool first = true;
  for (std::string_view cell : cells) {
    if (!first) inner += between;
    first = false;
    // A rule row draws as many line characters as the cell has text, which keeps its corners and
    // tees in the columns of the text row's bars.
    inner += rule ? Run(kHorizontal, static_cast<int>(cell.size())) : std::string(cell);
  }
  inner += right;
  return Framed(inner);
}

// Top, text and bottom line of one row of boxes holding `cells`.
struct BoxLines {
  std::string top, text, bottom;
};
BoxLines Boxes(int indent, std::initializer_list<std::string_view> cells) {
  return {BoxRow(indent, cells, kTopLeft, kTeeDown, kTopRight, true),
          BoxRow(indent, cells, kVertical, kVertical, kVertical, false),
          BoxRow(indent, cells, kBottomLeft, kTeeUp, kBottomRight, true)};
}

constexpr std::string_view kTitleText = "V E L M    S C R E E N  Ver 3.0";
constexpr std::string_view kNoticeClose = "VS writes programs in  ";

constexpr std::string_view kHeading = "VELM SCREEN command list...";
constexpr std::string_view kPressAnyKey = "Press any key...";
constexpr std::string_view kPressForCommandMode = "        Press any key for command mode...";

// The array size ties the list to the frame: one text too many does not compile, and one too few
// leaves an empty row at the end.
constexpr std::array<std::string_view, kFrameLines - 2> kCommandTexts = {
    " A - Import ASCII file.",
    " B - Draws box from one corner to other diagonal corner.",
    " C - Select color. Foreground or Background.",
    " D - Erase a portion of the screen.",
    " E - Erase entire screen. Start over.",
    " F - Fill an area on the screen with enabled draw character.",
    " G - Get block graphic character to draw with.",
    " R - Get block graphic character without displaying table.",
    " I - Input variable at cursor position on screen.",
    " ENTER - Reset to non-destruct cursor.",
    " L - Load previously saved file from disk.",
    " T - Key in text at cursor location.",
    " S - Save sketch as a Pascal / Basic / C / Assembler / Ascii file.",
    " CTRL-K-B  Begin Block for Cut and paste.",
    " > - Execute DOS commands.",
    " F1: View these commands.",
    " Y - Key in text for Teletype Procedure (Pascal only).",
    " ESC-Press the Escape key to exit to DOS.",
};

std::array<std::string, kFrameLines> BuildHelpFrame() {
  std::array<std::string, kFrameLines> lines;
  lines.front() = kTopLeft + Run(kHorizontal, kHelpInner) + kTopRight + " ";
  for (std::size_t i = 0; i < kCommandTexts.size(); ++i) {
    std::string text(kCommandTexts[i]);
    // This pads but does not cut, so a text over 67 characters would push the right bar out of
    // line.
    text += Blanks(kHelpInner - static_cast<int>(text.size()));
    lines[i + 1] = kVertical + text + kVertical + " ";
  }
  lines.back() = kBottomLeft + Run(kHorizontal, kHelpInner) + kBottomRight + " ";
  return lines;
}

// The background takes the upper four bits: 14 on 1 gives 14 + 16 = 30. A foreground above 15
// would spill into the background.
std::uint8_t Attr(int fore, int back) { return static_cast<std::uint8_t>(fore + 16 * back); }

}  // namespace

std::array<std::string, kFrameLines> TitleFrame(bool direct) {
  const BoxLines languages = Boxes(1, {" TURBO PASCAL   ", " BASICA        ", " C-LANGUAGE      ",
                                       " ASSEMBLER   "});
  // The indent of 18 equals the first language row's blank, bar and 16-character cell, so this
  // box's left bar stands under that row's second bar. Its cells are 15 and 17 wide, like those of
  // BASICA and C-LANGUAGE, so the other bars line up too; changing one width means changing the
  // others.
  const BoxLines databases = Boxes(18, {" dBASE III +   ", " TURBO PROLOG    "});
  const BoxLines formats = Boxes(18, {" ASCII FORMAT  ", " ANSI FORMAT     "});
  // The 44 characters here and the 23 of the closing text leave 69 - 67 = 2 blanks between them,
  // so the line fills the frame exactly.
  const std::string notice_start = "  screen, add fields and teletype lines, and";
  return {
      kDoubleTopLeft + Run(kDoubleHorizontal, kTitleInner) + kDoubleTopRight,
      Framed(Blanks(direct ? 18 : 14) + std::string(kTitleText)),
      kDoubleTeeLeft + Run(kDoubleHorizontal, kTitleInner) + kDoubleTeeRight,
      Centred("A screen designer for programmers, worked from the keyboard"),
      Framed(Blanks(6) + Run(kHorizontal, 55)),
      Centred("Draw a text screen once; get back the program that draws it"),
      Framed("  Type text, draw boxes, fill areas and pick colours on an 80 x 25"),
      Framed(notice_start +
             Blanks(kTitleInner - static_cast<int>(notice_start.size() + kNoticeClose.size())) +
             std::string(kNoticeClose)),
      languages.top,
      languages.text,
      languages.bottom,
      databases.top,
      databases.text,
      databases.bottom,
      Framed(""),
      Framed(Blanks(22) + "Also writes disk files in"),
      formats.top,
      formats.text,
      formats.bottom,
      kDoubleBottomLeft + Run(kDoubleHorizontal, kTitleInner) + kDoubleBottomRight,
  };
}

const std::array<std::string, kFrameLines>& HelpFrame() {
  // Built on the first call and kept until the program ends, so the reference handed out stays
  // valid.
  static const std::array<std::string, kFrameLines> frame = BuildHelpFrame();
  return frame;
}

void ShowTitle(Editor& ed) {
  Console& con = ed.console;
  const bool direct = ed.state.DirectWrite;
  const std::array<std::string, kFrameLines> frame = TitleFrame(direct);
  // The colour is set before clearing because ClrScr fills the screen with the current background;
  // the black at the end of this function relies on the same order.
  con.TextBackground(1);
  con.ClrScr();
  for (int k = 0; k < kFrameLines; ++k) {
    const std::string& line = frame[static_cast<std::size_t>(k)];
    // VideoWrite counts cells from 0 and GotoXY from 1, so the same 5 and k + 2 start the frame at
    // column 6, row 3 in one branch and at column 5, row 2 in the other.
    if (direct) {
      VideoWrite(con, 5, k + 2, Attr(14, 0), line);
    } else {
      con.GotoXY(5, k + 2);
      con.Write(line);
    }
  }
  if (direct) {
    // Row 22 counted from 0 is the console's row 23, so the prompt stands on the same row in both
    // variants.
    VideoWrite(con, 30, 22, Attr(15, 0), kPressAnyKey);
  } else {
    con.GotoXY(30, 23);
    con.Write(kPressAnyKey);
  }
  // The key is thrown away; of a key without a character only the 0 is taken, so its scan
  // code waits for the command loop.
  con.GotoXY(48, 23);
  con.ReadKey();
  con.TextBackground(0);
  con.ClrScr();
}

void ShowHelp(Editor& ed) {
  Console& con = ed.console;
  EditorState& st = ed.state;
  const auto& frame = HelpFrame();
  // A box whose first corner was marked is given up here, so it is not waiting when the command
  // list closes.
  st.BoxPending = false;
  ClearMessageLine(ed);
  if (st.DirectWrite) {
    con.TextBackground(9);
    con.TextColor(14);
    con.ClrScr();
    VideoWrite(con, 2, 0, Attr(14, 0), kHeading);
    for (int k = 0; k < kFrameLines; ++k)
      VideoWrite(con, 5, k + 2, Attr(14, 0), frame[static_cast<std::size_t>(k)]);
  } else {
    con.ClrScr();
    // The heading takes row 1, so the twenty frame lines follow from row 2 to row 21 and leave row
    // 23 free for the prompt.
    con.Writeln(kHeading);
    for (const std::string& line : frame) con.Writeln(line);
  }
  con.GotoXY(10, 23);
  con.Write(kPressForCommandMode);
  st.LastKey = con.ReadKey();
  // Only the direct variant changed the console's colours, so only it has to put the design's
  // back. This comes before the clearing below, which uses them.
  if (st.DirectWrite) {
    con.TextColor(ed.design.CurFore);
    con.TextBackground(ed.design.CurBack);
  }
  // The window is opened to the full screen first, so that the clearing reaches every cell.
  con.Window(1, 1, kScreenColumns, kScreenRows);
  con.ClrScr();
  // The command list replaced the picture on the screen, not the design, so the picture is painted
  // again from the design.
  RedrawDesign(ed);
  ShowStatusLine(ed);
}

}  // namespace velm
