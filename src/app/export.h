#pragma once
// Export from the command line: a design file written out in any format of the writer table
// without opening the editor. The design is read with the design-file reader (what L reads,
// without playing its teletype lines), its used rows narrowed as the Save menu narrows them,
// the row's questions answered from the options, and the row's builder called: so the file
// is byte for byte what the Save menu writes for that design. A writer added to the table is
// exported with no change here.
#include <cstdio>
#include <string>
#include <string_view>

#include "app/command_line.h"

namespace velm {

struct ExportResult {
  bool ok = false;
  std::string bytes;      // the output
  std::string file_name;  // the name the editor gives it (DEMO.PAS): the default output name
  std::string error;      // why there is none, for stderr
  bool for_terminal = false;  // the writer's own escape sequences may reach a terminal
};

// Whether a terminal would act on some of the bytes instead of showing them: a C0 control
// other than tab, LF and CR, DEL, or a C1 control (a byte 0x80 to 0x9F outside a UTF-8
// character, or U+0080 to U+009F encoded in UTF-8). With `own_sequences` a control sequence
// ESC [ parameters final is let through, as a writer for terminals makes them.
bool HoldsTerminalControls(std::string_view bytes, bool own_sequences);

// Loads the design and produces the output in memory; nothing is written.
ExportResult ExportDesign(const ExportRequest& request);

// ExportDesign, then the bytes to request.output (standard output for "-", beside the design
// under file_name when empty), replacing an earlier file only once the new one is complete.
// An output that is a terminal is refused when the bytes hold controls it would act on
// (HoldsTerminalControls), so a design cannot type into the terminal, set its clipboard or
// its modes; into a pipe or a file the bytes go as they are.
// Errors go to `err` as "velmscreen: ..."; the result is the exit status, 0 or 1.
int RunExport(const ExportRequest& request, std::FILE* out, std::FILE* err);

}  // namespace velm
