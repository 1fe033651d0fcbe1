#pragma once
// The Save menu, the one entry to every output of the editor.
//
// The outputs themselves are the rows of the writer table (writer_table.h): the menu finds
// the row of the key typed, asks its questions, builds the file with its builder and writes
// it. F, the design file, is no writer: it goes to SaveDesign.
#include <string_view>

#include "editor/editor.h"
#include "editor/output_file.h"

namespace velm {

// S: asks "Program name --> ", shows the nine-entry menu line, reads one key into LastKey
// and hands over to the writer table's row for that key (F: SaveDesign). Keys without a row
// (I among them) do nothing. LastKey is left for the command loop, so Esc at the menu leads
// to the exit question. Every output but F refuses a name ending in ".VSD" before it asks or
// writes anything, with a message on the MessageLine, so no writer replaces a design file.
// A row's file is named ProgramName with the row's extension when the name holds no dot,
// announced with "Creating NAME", built and written; only once it is written does the
// editor take from it what the builder gives (the running colours, the name without its
// drive, the ASCII writer's last row, the assembler writer's cursor). A file not written
// leaves the design and the editor state as they were.
void SaveMenu(Editor& ed);

// ClearMessageLine, then "Creating " and the file name (no line end).
void ShowCreatingMessage(Editor& ed, std::string_view file_name);

}  // namespace velm
