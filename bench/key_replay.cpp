// Replays 100,000 cursor keys through the command loop on the headless monitor and prints the
// time per key, half of them in Draw mode so painting is measured too.
#include <chrono>
#include <cstdio>
#include <string>

#include "app/command_loop.h"
#include "platform/headless_monitor.h"

int main() {
  constexpr int kKeys = 100000;
  const char* const kPattern[] = {"{Right}", "{Right}", "{Down}", "{Left}", "{Up}", "{Down}"};
  std::string script;
  for (int i = 0; i < kKeys; ++i) {
    if (i == kKeys / 2) script += "{F10}";
    script += kPattern[i % 6];
  }
  velm::HeadlessMonitor monitor(script);
  velm::ScreenMemory screen;
  velm::Console console(screen, monitor);
  velm::Editor editor{velm::Design{}, velm::EditorState{}, console};
  velm::StartEditor(editor, "");

  const auto start = std::chrono::steady_clock::now();
  try {
    velm::RunCommandLoop(editor);
  } catch (const velm::KeyScriptExhausted&) {
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const double ns = std::chrono::duration<double, std::nano>(elapsed).count();
  std::printf("%d cursor keys in %.1f ms: %.0f ns per key\n", kKeys, ns / 1e6, ns / kKeys);
  return 0;
}
