#pragma once
// The program's command line. Without options (or with the "/M" switch, or any other
// argument that is not an option) the editor starts, as it always has; the options below
// export a design file from a shell or a Makefile without opening the editor.
#include <string>
#include <string_view>
#include <vector>

namespace velm {

// What the export is asked to do.
struct ExportRequest {
  std::string format;       // a writer's export name: pascal, basic, ..., ansi-utf8, png
  std::string design_path;  // the .VSD file
  std::string output;       // empty: beside the design; "-": standard output
  // The options of the writers' questions answered no ("--no-color"); every other question
  // is answered yes.
  std::vector<std::string> declined;
  // The rows a picture shows.
  int first_row = 1;
  int last_row = 24;
};

struct CommandLine {
  enum class Action { StartEditor, ShowHelp, ShowVersion, Export, Refuse };
  Action action = Action::StartEditor;
  std::string first_argument;  // StartEditor: where the "/M" switch is looked for
  std::string file;            // StartEditor: loaded at the start, as L loads it; may be empty
  bool sound = true;           // StartEditor: tones through the sound system (--no-sound)
  bool mouse = true;           // StartEditor: the mouse reported to the editor (--no-mouse)
  ExportRequest request;       // Export
  std::string error;           // Refuse: what is wrong, for stderr
};

// Reads the arguments after the program's name. Any argument that starts with "-" (other
// than "-" itself as the value of -o) makes it a command-line run: an option not known here
// is refused rather than ignored, since a typing slip should not open the editor. The
// editor's own options (--no-sound, --no-mouse) start the editor, the first other argument being the one
// looked at for "/M".
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The text of --help, and of --version.
std::string HelpText();
std::string VersionText();

}  // namespace velm
