#include "app/command_loop.h"

#include <array>
#include <cstdio>

#include "app/mouse.h"
#include "commands/block_copy.h"
#include "commands/colours.h"
#include "commands/input_fields.h"
#include "commands/rectangles.h"
#include "commands/teletype.h"
#include "commands/text_entry.h"
#include "editor/dos_command.h"
#include "editor/screens.h"
#include "editor/undo.h"
#include "files/ascii_import.h"
#include "files/design_file.h"
#include "platform/dos_files.h"
#include "writers/save_menu.h"

namespace velm {

namespace {

constexpr std::uint8_t kCtrlB = keys::Ctrl('B'), kCtrlD = keys::Ctrl('D'),
                       kCtrlK = keys::Ctrl('K'), kCtrlL = keys::Ctrl('L'),
                       kCtrlR = keys::Ctrl('R'), kCtrlT = keys::Ctrl('T'),
                       kCtrlY = keys::Ctrl('Y'), kCtrlZ = keys::Ctrl('Z');

// The first stage: one key, one handler. Keys not listed do nothing.
constexpr std::array kCommands = {
    Command{kCtrlT, HandleCentredTextKey},
    Command{'T', HandleTextKey},
    Command{'Y', HandleTeletypeKey},
    Command{'B', HandleBoxKey},
    Command{'F', HandleFillKey},
    Command{keys::kEnter, HandleEnterKey},
    Command{'D', HandleAreaEraseKey},
    Command{'C', HandleColourKey},
    Command{'E', HandleEraseAllKey, AfterStep::ShowCursor},
    Command{'S', SaveMenu},
    Command{'L', LoadDesign, AfterStep::CentreCursorAndStatus},
    Command{'A', ImportAscii, AfterStep::ShowCursorAndStatus},
    Command{'I', HandleInputFieldKey},
    Command{kCtrlK, HandleBlockKey},
    Command{'R', HandleCharNumberKey},
    Command{'G', HandleCharTableKey},
    Command{'>', HandleDosCommandKey},
    Command{kCtrlZ, HandleUndoKey},
    Command{kCtrlY, HandleRedoKey},
};

void RunAfterStep(Editor& ed, AfterStep after) {
  EditorState& st = ed.state;
  switch (after) {
    case AfterStep::Nothing:
      return;
    case AfterStep::CentreCursorAndStatus:
      // Cursor mode, so the block marks the cursor and the cell keeps what the file put there.
      st.CursorCol = 40;
      st.CursorRow = 12;
      st.CursorMode = true;
      ShowCursorCell(ed, ed.design.DrawChar, ed.design.CurFore);
      ShowStatusLine(ed);
      return;
    case AfterStep::ShowCursor:
      ShowCursorCell(ed, ed.design.DrawChar, ed.design.CurFore);
      return;
    case AfterStep::ShowCursorAndStatus:
      ShowCursorCell(ed, ed.design.DrawChar, ed.design.CurFore);
      ShowStatusLine(ed);
      return;
  }
}

void ShowPositionReadout(Editor& ed) {
  char readout[16];
  std::snprintf(readout, sizeof readout, "%3d%3d", ed.state.CursorCol, ed.state.CursorRow);
  ed.console.GotoXY(1, 1);
  ed.console.Write(readout);
  ed.ReadoutShown = true;
}

void ToggleNamedVariables(Editor& ed) {
  ClearMessageLine(ed);
  ed.state.NamedVariables = !ed.state.NamedVariables;
  ed.console.Write("dBASE variables ");
  ed.console.Write(ed.state.NamedVariables ? "on." : "off.");
  ed.console.Delay(1000);
  ShowStatusLine(ed);
}

// Ctrl-B, Ctrl-D, Ctrl-L, Ctrl-R, Ctrl-T, tested on LastKey as the handler left it.
void RunSecondStage(Editor& ed) {
  EditorState& st = ed.state;
  switch (st.LastKey) {
    case kCtrlB: MoveCursorTo(ed, st.CursorCol, 24); break;
    case kCtrlL: MoveCursorTo(ed, 1, st.CursorRow); break;
    case kCtrlR: MoveCursorTo(ed, 79, st.CursorRow); break;
    case kCtrlT: MoveCursorTo(ed, st.CursorCol, 2); break;
    case kCtrlD: ToggleNamedVariables(ed); break;
    default: return;
  }
  ShowPositionReadout(ed);
}

// Keys without a character: the scan code is read next.
void RunThirdStage(Editor& ed) {
  EditorState& st = ed.state;
  if (st.LastKey != 0) return;
  st.LastKey = ed.console.ReadKey();
  switch (st.LastKey) {
    case scan::kUp: MoveCursorTo(ed, st.CursorCol, st.CursorRow - 1); break;
    case scan::kDown: MoveCursorTo(ed, st.CursorCol, st.CursorRow + 1); break;
    case scan::kRight: MoveCursorTo(ed, st.CursorCol + 1, st.CursorRow); break;
    case scan::kLeft: MoveCursorTo(ed, st.CursorCol - 1, st.CursorRow); break;
    default: break;
  }
  if (st.LastKey == scan::kF1) {
    // The key that closes the help screen goes on through the tests below and the end test.
    ShowHelp(ed);
    ShowCursorCell(ed, ed.design.DrawChar, ed.design.CurFore);
  }
  if (st.LastKey == scan::kF10) {
    st.CursorMode = !st.CursorMode;
    ed.console.TextColor(15);
    ed.console.GotoXY(67, kStatusRow);
    ed.console.ClrEol();
    ed.console.Write(st.CursorMode ? "Cursor mode" : "Draw mode");
    ed.console.TextColor(ed.design.CurFore);
  }
  ed.console.GotoXY(st.CursorCol, st.CursorRow);
  ShowCursorCell(ed, ed.design.DrawChar, ed.design.CurFore);
}

// Moves to the corner a command waits for go with that command's step.
UndoHistory::Waiting WaitingCommand(const EditorState& st) {
  return WaitsForCorner(st) || WaitsForDestination(st) ? UndoHistory::Waiting::ForCorner
                                                       : UndoHistory::Waiting::Nothing;
}

}  // namespace

std::span<const Command> CommandTable() { return kCommands; }

const Command* FindCommand(std::uint8_t key) {
  for (const Command& command : kCommands)
    if (command.key == key) return &command;
  return nullptr;
}

void MoveCursorTo(Editor& ed, int col, int row) {
  EditorState& st = ed.state;
  UsedArea& used = ed.design.Used;
  RestoreCursorCell(ed);
  // Through 16 bits, as the cursor fields are; a cursor left far right by a teletype line
  // still clamps back to 79.
  st.CursorCol = static_cast<std::int16_t>(col);
  st.CursorRow = static_cast<std::int16_t>(row);
  ClampAndGrow(st.CursorCol, st.CursorRow, used.FirstCol, used.LastCol, used.FirstRow,
               used.LastRow);
  ShowCursorCell(ed, ed.design.DrawChar, ed.design.CurFore);
}

void StartEditor(Editor& ed, std::string_view first_argument, bool show_title) {
  Console& con = ed.console;
  EditorState& st = ed.state;
  Design& d = ed.design;
  con.Window(1, 1, kScreenColumns, kScreenRows);
  con.ClrScr();
  con.HighVideo();
  st.DirectWrite = UpperStr(first_argument).find("/M") == std::string::npos;
  con.SetDirectVideo(st.DirectWrite);
  d.CurFore = 14;
  d.CurBack = 0;
  d.InputFieldCount = 0;
  d.HasInputFields = false;
  d.HasTeletype = false;
  st.ErasePending = false;
  st.FillPending = false;
  st.BlockMarked = false;
  st.NamedVariables = true;
  st.EnterSymbol = kEnterSymbol;
  d.DrawChar = 219;
  st.CursorMode = true;
  ResetDesign(d);
  d.Used = UsedArea{80, 0, 24, 0};
  if (show_title) ShowTitle(ed);
  ShowStatusLine(ed);
  st.CursorCol = 40;
  st.CursorRow = 12;
  con.GotoXY(40, 12);
  ShowCursorCell(ed, ed.design.DrawChar, ed.design.CurFore);
  ed.history.Reset(d);
}

void RunCommandPass(Editor& ed) {
  EditorState& st = ed.state;
  UndoHistory::PassStart start = UndoHistory::StartOfPass(st);
  // The position readout and a held report stay on row 1 until the next key (or click); then
  // the line is cleared as any pass clears it.
  const bool readout = ed.ReadoutShown || !ed.HeldMessage.empty();
  ed.ReadoutShown = false;
  if (!ed.HeldMessage.empty()) {
    ShowMessage(ed, ed.HeldMessage);
    ed.HeldMessage.clear();
    ed.console.TextColor(ed.design.CurFore);
  }
  if (readout)
    ed.console.GotoXY(1, kMessageRow);
  else
    ClearMessageLine(ed);
  const Console::CommandInput input = ed.console.ReadCommandInput();
  if (readout) ClearMessageLine(ed);
  if (input.mouse) {
    st.LastKey = 0;  // no key: nothing for the later stages, and no Esc for the end test
    HandleMouse(ed, *input.mouse);
    start.Painting = !st.CursorMode;  // moves, as the arrow keys make them
    ed.history.Record(ed.design, st, start, WaitingCommand(st));
    return;
  }
  if (input.paste) {
    // Text, never commands: placed as T places it, one step for undo.
    st.LastKey = 0;
    PlacePastedText(ed, *input.paste);
    ed.history.Record(ed.design, st, start, WaitingCommand(st));
    return;
  }
  st.LastKey = input.key;
  const Command* command = FindCommand(Upcase(st.LastKey));
  if (command) {
    command->handler(ed);
    RunAfterStep(ed, command->after);
  }
  RunSecondStage(ed);
  RunThirdStage(ed);
  // Whatever the pass changed in the design is one step; moves and painting in Draw mode
  // join the painting before them.
  start.Painting = !command && !st.CursorMode;
  ed.history.Record(ed.design, st, start, WaitingCommand(st));
}

int RunCommandLoop(Editor& ed) {
  EditorState& st = ed.state;
  Console& con = ed.console;
  for (;;) {
    // After a declined exit no box or fill is left pending for a later Enter.
    st.BoxPending = false;
    st.FillPending = false;
    ShowStatusLine(ed);
    do {
      RunCommandPass(ed);
    } while (!(st.LastKey == keys::kEsc && !con.KeyPressed()));
    ClearMessageLine(ed);
    con.TextColor(14);
    con.Write("Are you sure you want to exit? (Y/N) ");
    if (AskYesNo(ed)) {
      con.TextColor(7);
      con.TextBackground(0);
      con.ClrScr();
      con.Present();
      return 0;
    }
  }
}

void LoadStartFile(Editor& ed, std::string_view file) {
  if (file.empty()) return;
  // The argument is a host name (UTF-8): typed as the editor has it, in code page 437. A name
  // holding a character code page 437 lacks cannot be named in the editor at all.
  const std::optional<std::string> typed = DosSpelling(file);
  if (!typed) {
    ShowWarning(ed, "The file's name holds a character the editor cannot take: rename it");
    ShowStatusLine(ed);
    return;
  }
  LoadNamedDesign(ed, *typed);
  RunAfterStep(ed, FindCommand('L')->after);
  ed.history.Reset(ed.design);
}

int RunEditor(Editor& ed, std::string_view first_argument, std::string_view file) {
  StartEditor(ed, first_argument, true);
  LoadStartFile(ed, file);
  return RunCommandLoop(ed);
}

}  // namespace velm
