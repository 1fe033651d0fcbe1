#include "editor/dos_command.h"

#include <string>

#include "platform/shell.h"

namespace velm {

namespace {

constexpr std::uint8_t kLineFeed = 10, kCarriageReturn = 13, kTab = 9;
constexpr int kTabStop = 8;

// A Linux program's output as the PC's console shows a DOS program's: LF alone ends a line.
void WriteCommandOutput(Console& con, std::string_view output) {
  for (const char c : output) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b == kLineFeed) {
      con.WriteChar(kCarriageReturn);
      con.WriteChar(kLineFeed);
    } else if (b == kTab) {
      do con.WriteChar(' ');
      while ((con.WhereX() - 1) % kTabStop != 0);
    } else {
      con.WriteChar(b);
    }
  }
}

// Text for the user at the prompt: the real terminal while it is lent, else the console.
void Say(Console& con, std::string_view text) {
  if (con.TerminalLent())
    WriteToTerminal(text);
  else
    con.Write(text);
}

TerminalLine ReadCommandLine(Console& con) {
  if (con.TerminalLent()) return ReadTerminalLine();
  return {TerminalLine::Kind::Line, con.Readln(kMaxText)};
}

}  // namespace

void ExecuteCommand(Console& console, std::string_view text) {
  const std::string line = CutText(std::string(text));
  if (console.TerminalLent())
    RunOnTerminal(line);
  else
    WriteCommandOutput(console, RunCapturingOutput(line));
}

void HandleDosCommandKey(Editor& ed) {
  Console& con = ed.console;
  EditorState& st = ed.state;
  con.TextBackground(0);
  con.ClrScr();
  st.CommandLine.clear();
  if (con.LendTerminal()) ClearTerminal();
  Say(con, "Enter EXIT to exit DOS.\r\n");
  // The test comes before each prompt, so the closing EXIT is run like any other line.
  while (UpperStr(st.CommandLine) != "EXIT") {
    st.CommandLine.clear();
    Say(con, "Enter DOS command --> ");
    const TerminalLine line = ReadCommandLine(con);
    if (line.kind == TerminalLine::Kind::End) break;  // nothing more can be typed
    if (line.kind == TerminalLine::Kind::Interrupted) {
      Say(con, "\r\n");  // the line was thrown away: a fresh prompt, as a shell gives
      continue;
    }
    st.CommandLine = CutText(line.text);
    ExecuteCommand(con, st.CommandLine);
  }
  con.TakeTerminalBack();
  con.TextBackground(ed.design.CurBack);
  con.ClrScr();
  RedrawDesign(ed);
  ShowCursorCell(ed, ed.design.DrawChar, ed.design.CurFore);
  ShowStatusLine(ed);
}

}  // namespace velm
