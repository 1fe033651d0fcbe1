// VELM SCREEN: a full-screen text-mode screen designer.
#include <cstdio>
#include <string_view>
#include <vector>

#include "app/command_loop.h"
#include "platform/terminal_monitor.h"
#include "platform/tone_output.h"

int main(int argc, char** argv) {
  // Options of our own are taken out wherever they stand; of the rest, the first argument is
  // the editor's (read for "/M") and the others are ignored.
  bool sound = true;
  std::vector<std::string_view> arguments;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--no-sound") sound = false;
    else arguments.push_back(argument);
  }
  std::string error;
  auto monitor = velm::TerminalMonitor::Open(&error);
  if (!monitor) {
    std::fprintf(stderr, "velmscreen: %s\n", error.c_str());
    return 1;
  }
  if (sound) monitor->SetTones(velm::ToneOutput::Open());
  velm::ScreenMemory screen;
  velm::Console console(screen, *monitor);
  velm::Editor editor{velm::Design{}, velm::EditorState{}, console};
  const std::string_view first_argument = arguments.empty() ? "" : arguments.front();
  return velm::RunEditor(editor, first_argument);
}
