// Placeholder until the ncurses monitor lands: refuses to open.
#include "platform/terminal_monitor.h"

namespace velm {

struct TerminalMonitor::State {};

TerminalMonitor::TerminalMonitor() = default;
TerminalMonitor::~TerminalMonitor() = default;
std::unique_ptr<TerminalMonitor> TerminalMonitor::Open(std::string* error) {
  if (error) *error = "no terminal monitor in this build";
  return nullptr;
}
void TerminalMonitor::Present(const ScreenMemory&, const CursorView&) {}
KeyEvent TerminalMonitor::WaitKey() { return {}; }
std::optional<KeyEvent> TerminalMonitor::PollKey() { return std::nullopt; }
void TerminalMonitor::Delay(int) {}
void TerminalMonitor::Sound(int) {}
void TerminalMonitor::NoSound() {}
void TerminalMonitor::Bell() {}
bool TerminalMonitor::HasColour() const { return true; }
void TerminalMonitor::Suspend() {}
void TerminalMonitor::Resume() {}

}  // namespace velm
