#pragma once
// Export from the command line: a design file written out in any format without opening the
// editor. The export runs the editor itself on a monitor of its own: the L command loads the
// design with the same reader, and the Save menu's own key runs the same writer with the
// questions answered from the options, so the file is byte for byte what the editor writes
// for that design. A writer added to the Save menu is exported with no change here.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"

namespace velm {

struct ExportFormat {
  enum class Finish {
    AsWritten,  // the Save menu's file as it stands
    Utf8,       // the ANSI file with its characters in UTF-8
    Picture,    // no writer: the design's cells drawn as a PNG
  };
  std::string_view name;      // as --export takes it
  std::uint8_t menu_key = 0;  // the Save menu's key; 0 for the picture
  Finish finish = Finish::AsWritten;
  std::string_view summary;   // for --help
};

// Every format, in the order --help lists them.
const std::vector<ExportFormat>& ExportFormats();
const ExportFormat* FindExportFormat(std::string_view name);

struct ExportResult {
  bool ok = false;
  std::string bytes;      // the output
  std::string file_name;  // the name the editor gives it (DEMO.PAS): the default output name
  std::string error;      // why there is none, for stderr
};

// Loads the design and produces the output in memory; nothing is written where the user
// would see it. Not for threads: it works in a private temporary folder made the current
// folder while the writer runs.
ExportResult ExportDesign(const ExportRequest& request);

// ExportDesign, then the bytes to request.output (standard output for "-", beside the design
// under file_name when empty), replacing an earlier file only once the new one is complete.
// Errors go to `err` as "velmscreen: ..."; the result is the exit status, 0 or 1.
int RunExport(const ExportRequest& request, std::FILE* out, std::FILE* err);

}  // namespace velm
