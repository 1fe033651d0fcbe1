// VELM SCREEN: a full-screen text-mode screen designer.
#include <cstdio>
#include <string_view>

#include "app/command_loop.h"
#include "platform/terminal_monitor.h"

int main(int argc, char** argv) {
  std::string error;
  auto monitor = velm::TerminalMonitor::Open(&error);
  if (!monitor) {
    std::fprintf(stderr, "velmscreen: %s\n", error.c_str());
    return 1;
  }
  velm::ScreenMemory screen;
  velm::Console console(screen, *monitor);
  velm::Editor editor{velm::Design{}, velm::EditorState{}, console};
  const std::string_view first_argument = argc > 1 ? argv[1] : "";
  return velm::RunEditor(editor, first_argument);
}
