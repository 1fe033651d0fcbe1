// VELM SCREEN: a full-screen text-mode screen designer.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/command_loop.h"
#include "app/export.h"
#include "platform/terminal_monitor.h"
#include "platform/tone_output.h"

namespace {

int StartEditor(const velm::CommandLine& line) {
  std::string error;
  auto monitor = velm::TerminalMonitor::Open(&error);
  if (!monitor) {
    std::fprintf(stderr, "velmscreen: %s\n", error.c_str());
    return 1;
  }
  if (line.sound) monitor->SetTones(velm::ToneOutput::Open());
  if (line.mouse) monitor->EnableMouse();
  velm::ScreenMemory screen;
  velm::Console console(screen, *monitor);
  velm::Editor editor{velm::Design{}, velm::EditorState{}, console};
  return velm::RunEditor(editor, line.first_argument, line.file);
}

// --help and --version: the text on standard output, which must really get there.
int Show(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
    std::perror("velmscreen: cannot write standard output");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Under a file-size limit (ulimit -f) a write that passes it fails with "File too large",
  // which every writer reports, instead of ending the program and losing the design; a
  // library's own scratch file (the sound server's) fails the same way.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::vector<std::string> args(argv + 1, argv + argc);
  const velm::CommandLine line = velm::ParseCommandLine(args);
  switch (line.action) {
    case velm::CommandLine::Action::StartEditor:
      return StartEditor(line);
    case velm::CommandLine::Action::ShowHelp:
      return Show(velm::HelpText());
    case velm::CommandLine::Action::ShowVersion:
      return Show(velm::VersionText());
    case velm::CommandLine::Action::Export:
      return velm::RunExport(line.request, stdout, stderr);
    case velm::CommandLine::Action::Refuse:
      std::fprintf(stderr, "velmscreen: %s\nTry 'velmscreen --help' for more information.\n",
                   line.error.c_str());
      return 2;
  }
  return 2;
}
