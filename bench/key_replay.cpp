// Replays cursor keys through the command loop on the headless monitor and prints the CPU
// time per key: in Cursor mode, in Draw mode over cells already painted, and in Draw mode
// painting a new cell with every key (a sweep over the whole screen), with Draw mode's cost
// as a multiple of Cursor mode's.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

#include "app/command_loop.h"
#include "platform/headless_monitor.h"

namespace {

// The walk that Cursor mode and the first Draw-mode figure share: six keys over four cells.
std::string Walk(int keys) {
  const char* const kPattern[] = {"{Right}", "{Right}", "{Down}", "{Left}", "{Up}", "{Down}"};
  std::string script;
  for (int i = 0; i < keys; ++i) script += kPattern[i % 6];
  return script;
}

// From the top left, right along row 1, down one, left along row 2, and so on: every key
// lands on a cell not painted before.
std::string Sweep() {
  std::string script = "{Ctrl-L}";
  for (int row = 12; row > 1; --row) script += "{Up}";
  for (int row = 1; row <= 24; ++row) {
    for (int col = 1; col < 79; ++col) script += row % 2 == 1 ? "{Right}" : "{Left}";
    if (row < 24) script += "{Down}";
  }
  return script;
}

int KeysIn(const std::string& script) {
  int keys = 0;
  for (const char c : script) keys += c == '{' ? 1 : 0;
  return keys;
}

// CPU seconds the loop takes over `keys` after `setup` has run.
double CpuSeconds(const std::string& setup, const std::string& keys) {
  velm::HeadlessMonitor monitor(setup);
  velm::ScreenMemory screen;
  velm::Console console(screen, monitor);
  velm::Editor editor{velm::Design{}, velm::EditorState{}, console};
  velm::StartEditor(editor, "");
  try {
    velm::RunCommandLoop(editor);
  } catch (const velm::KeyScriptExhausted&) {
  }
  monitor.AddKeys(keys);
  const std::clock_t start = std::clock();
  try {
    velm::RunCommandLoop(editor);
  } catch (const velm::KeyScriptExhausted&) {
  }
  return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

double MicrosecondsPerKey(double seconds, int keys) { return seconds * 1e6 / keys; }

// The best of three runs, so a busy machine disturbs the figures less.
template <typename Run>
double Best(Run run) {
  double best = run();
  for (int i = 1; i < 3; ++i) best = std::min(best, run());
  return best;
}

}  // namespace

int main() {
  constexpr int kKeys = 60000;
  const std::string walk = Walk(kKeys);
  const double cursor = Best([&] { return MicrosecondsPerKey(CpuSeconds("", walk), kKeys); });
  const double draw_over =
      Best([&] { return MicrosecondsPerKey(CpuSeconds("{F10}", walk), kKeys); });
  const std::string sweep = Sweep();
  constexpr int kSweeps = 30;
  const double draw_new = Best([&] {
    double seconds = 0;
    for (int i = 0; i < kSweeps; ++i) seconds += CpuSeconds("{F10}", sweep);
    return MicrosecondsPerKey(seconds, kSweeps * KeysIn(sweep));
  });
  std::printf("CPU per key, headless: Cursor mode %.2f us\n", cursor);
  std::printf("  Draw mode over painted cells %.2f us (%.2f x Cursor mode)\n", draw_over,
              draw_over / cursor);
  std::printf("  Draw mode painting a new cell %.2f us (%.2f x Cursor mode)\n", draw_new,
              draw_new / cursor);
  return 0;
}
