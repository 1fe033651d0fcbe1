#pragma once
// The monitor for tests and benchmarks: keys come from a script, Delay advances a virtual
// clock at once, sound is recorded, and a script that runs out ends the run with
// KeyScriptExhausted instead of waiting for ever.
//
// Key script syntax: every character stands for its own key, except that braces name one:
//   {Enter} {Esc} {Tab} {BS} {Space} {LBrace}           character keys 13 27 9 8 32 123
//   {Ctrl-A} .. {Ctrl-Z}  {#N}                           control keys; the byte N
//   {Up} {Down} {Left} {Right} {Home} {End} {PgUp} {PgDn} {Ins} {Del} {F1}..{F12} {Scan-N}
//                                                        keys without a character
//   {Press C R} {Drag C R} {Release C R}                 the mouse's first button pressed,
//                                                        moved while held, let go at C, R
//   {Paste}text{Enter}more text{EndPaste}                text pasted in one piece, {Enter}
//                                                        breaking its lines
// and two words that say when the next key is typed:
//   {ahead}      it is already waiting when the key before it is taken (type-ahead)
//   {after N}    it is typed N ms of virtual time after the key before it was taken
// Any other key is typed when the program waits for it, so KeyPressed does not see it.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/monitor.h"

namespace velm {

struct KeyScriptExhausted : std::runtime_error {
  KeyScriptExhausted() : std::runtime_error("the key script ran out while the program waited for a key") {}
};

struct ScriptedKey {
  enum class Arrival { OnWait, Ahead, After };
  KeyEvent key;
  Arrival arrival = Arrival::OnWait;
  long long after_ms = 0;
};

// Parses a key script; throws std::invalid_argument on a name it does not know.
std::vector<ScriptedKey> ParseKeyScript(std::string_view script);

struct SoundEvent {
  int hz = 0;
  long long start_ms = 0;
  long long duration_ms = 0;
};

class HeadlessMonitor : public Monitor {
 public:
  explicit HeadlessMonitor(std::string_view script = {});
  void AddKeys(std::string_view script);

  void Present(const ScreenMemory& screen, const CursorView& cursor) override;
  KeyEvent WaitKey() override;
  std::optional<KeyEvent> PollKey() override;
  void Delay(int ms) override;
  void Sound(int hz) override;
  void NoSound() override;
  void Bell() override { ++bells_; }
  bool HasColour() const override { return colour_; }

  void SetHasColour(bool colour) { colour_ = colour; }
  long long Now() const { return now_ms_; }
  int Bells() const { return bells_; }
  const std::vector<SoundEvent>& Sounds() const { return sounds_; }
  bool Sounding() const { return sounding_; }
  std::size_t KeysLeft() const { return keys_.size() - next_; }
  const CursorView& LastCursor() const { return cursor_; }
  long long Presents() const { return presents_; }

 private:
  KeyEvent Take();

  std::vector<ScriptedKey> keys_;
  std::size_t next_ = 0;
  long long now_ms_ = 0;
  long long last_taken_ms_ = 0;
  int bells_ = 0;
  bool colour_ = true;
  bool sounding_ = false;
  std::vector<SoundEvent> sounds_;
  CursorView cursor_;
  long long presents_ = 0;
};

}  // namespace velm
