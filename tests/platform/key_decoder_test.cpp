#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace velm {
namespace {

KeyEvent Ext(std::uint8_t scan) { return KeyEvent{scan, true}; }
KeyEvent Ch(std::uint8_t code) { return KeyEvent{code, false}; }

constexpr std::uint8_t kUp = 72, kDown = 80, kLeft = 75, kRight = 77, kHome = 71, kEnd = 79,
                       kPgUp = 73, kPgDn = 81, kIns = 82, kDel = 83;
constexpr std::uint8_t F(int n) {
  return n == 11 ? 133 : n == 12 ? 134 : static_cast<std::uint8_t>(58 + n);
}

std::vector<KeyEvent> DecodeAll(const KeyDecoder& decoder, std::string_view bytes) {
  std::vector<KeyEvent> keys;
  EXPECT_EQ(decoder.Decode(bytes, true, keys), bytes.size());
  return keys;
}

std::string Show(const std::vector<KeyEvent>& keys) {
  std::string text;
  for (const KeyEvent& key : keys)
    text += (key.key.extended ? "0+" : "") + std::to_string(key.key.code) + " ";
  return text;
}

struct Case {
  std::string bytes;
  std::vector<KeyEvent> keys;
};

TEST(KeyDecoder, EveryUsualFormOfTheCursorEditingAndFunctionKeys) {
  const std::vector<Case> cases = {
      // Arrows: CSI, SS3, and with a modifier as the plain key.
      {"\x1b[A", {Ext(kUp)}}, {"\x1b[B", {Ext(kDown)}}, {"\x1b[C", {Ext(kRight)}},
      {"\x1b[D", {Ext(kLeft)}}, {"\x1bOA", {Ext(kUp)}}, {"\x1bOB", {Ext(kDown)}},
      {"\x1bOC", {Ext(kRight)}}, {"\x1bOD", {Ext(kLeft)}}, {"\x1b[1;5A", {Ext(kUp)}},
      {"\x1b[1;2D", {Ext(kLeft)}}, {"\x1b[1;3C", {Ext(kRight)}},
      // Home and End in all their forms.
      {"\x1b[H", {Ext(kHome)}}, {"\x1bOH", {Ext(kHome)}}, {"\x1b[1~", {Ext(kHome)}},
      {"\x1b[7~", {Ext(kHome)}}, {"\x1b[F", {Ext(kEnd)}}, {"\x1bOF", {Ext(kEnd)}},
      {"\x1b[4~", {Ext(kEnd)}}, {"\x1b[8~", {Ext(kEnd)}}, {"\x1b[1;5H", {Ext(kHome)}},
      // Ins, Del, PgUp, PgDn, also modified.
      {"\x1b[2~", {Ext(kIns)}}, {"\x1b[3~", {Ext(kDel)}}, {"\x1b[5~", {Ext(kPgUp)}},
      {"\x1b[6~", {Ext(kPgDn)}}, {"\x1b[3;5~", {Ext(kDel)}}, {"\x1b[6;2~", {Ext(kPgDn)}},
      // F1-F4 both ways, F5-F12.
      {"\x1bOP", {Ext(F(1))}}, {"\x1bOQ", {Ext(F(2))}}, {"\x1bOR", {Ext(F(3))}},
      {"\x1bOS", {Ext(F(4))}}, {"\x1b[11~", {Ext(F(1))}}, {"\x1b[12~", {Ext(F(2))}},
      {"\x1b[13~", {Ext(F(3))}}, {"\x1b[14~", {Ext(F(4))}}, {"\x1b[1;2P", {Ext(F(1))}},
      {"\x1b[15~", {Ext(F(5))}}, {"\x1b[17~", {Ext(F(6))}}, {"\x1b[18~", {Ext(F(7))}},
      {"\x1b[19~", {Ext(F(8))}}, {"\x1b[20~", {Ext(F(9))}}, {"\x1b[21~", {Ext(F(10))}},
      {"\x1b[23~", {Ext(F(11))}}, {"\x1b[24~", {Ext(F(12))}}, {"\x1b[21;5~", {Ext(F(10))}},
      // The Linux console's F1-F5.
      {"\x1b[[A", {Ext(F(1))}}, {"\x1b[[B", {Ext(F(2))}}, {"\x1b[[C", {Ext(F(3))}},
      {"\x1b[[D", {Ext(F(4))}}, {"\x1b[[E", {Ext(F(5))}},
      // The keypad in application mode gives its characters.
      {"\x1bOM", {Ch(13)}}, {"\x1bOp", {Ch('0')}}, {"\x1bOy", {Ch('9')}}, {"\x1bOk", {Ch('+')}},
      // A lone Esc is Esc; Esc and a digit is Alt-digit: F1 .. F10.
      {"\x1b", {Ch(27)}}, {"\x1b" "1", {Ext(F(1))}}, {"\x1b" "9", {Ext(F(9))}},
      {"\x1b" "0", {Ext(F(10))}}, {"\x1bx", {Ch(27), Ch('x')}},
      {"\x1b\x1b[A", {Ch(27), Ext(kUp)}},
      // Characters: UTF-8 to code page 437, 127 as Backspace, Ctrl-@ as 0 and 3, controls.
      {"a\r\t", {Ch('a'), Ch(13), Ch(9)}}, {"\xc3\xa9", {Ch(130)}}, {"\x7f", {Ch(8)}},
      {std::string(1, '\0'), {Ext(3)}}, {"\x03\x1a", {Ch(3), Ch(26)}},
      {"\xe2\x96\x88", {Ch(219)}}, {"\xe4\xb8\xad", {}},  // a CJK character: dropped
      {"\xe9", {Ch(130)}},  // not UTF-8: taken as Latin-1
      // Unknown sequences are dropped whole, never stray letters.
      {"\x1b[99~", {}}, {"\x1b[Z", {}}, {"\x1b[?1;2c", {}}, {"\x1b[<2;3;4M", {}},
      {"\x1b[ q", {}}, {"\x1bOz", {}}, {"\x1b[[Z", {}},
      {"\x1b[123456789012345678901234567890~", {}},
      // A sequence cut short by a control character drops what came before it.
      {"\x1b[1\r", {Ch(13)}}, {"\x1b[\x1b[B", {Ext(kDown)}},
      // Unfinished at the end: dropped (a lone Esc aside).
      {"\x1b[1;5", {}}, {"\x1bO", {}}, {"x\xc3\xa9\xc3", {Ch('x'), Ch(130)}},
      // Several keys in one burst.
      {"\x1b[C\x1bOC\x1b[1;5Cq", {Ext(kRight), Ext(kRight), Ext(kRight), Ch('q')}},
  };
  const KeyDecoder decoder;
  for (const Case& c : cases) EXPECT_EQ(Show(DecodeAll(decoder, c.bytes)), Show(c.keys)) 
        << ::testing::PrintToString(c.bytes);
}

TEST(KeyDecoder, WaitsForTheRestOfAKeyUntilToldNothingMoreComes) {
  const KeyDecoder decoder;
  for (const std::string bytes : {"\x1b", "\x1b[", "\x1b[1;", "\x1bO", "\x1b[[", "\xe2\x96"}) {
    std::vector<KeyEvent> keys;
    EXPECT_EQ(decoder.Decode("a" + bytes, false, keys), 1u) << ::testing::PrintToString(bytes);
    EXPECT_EQ(Show(keys), Show({Ch('a')}));
  }
  // The sequence split over two reads comes out as one key.
  std::vector<KeyEvent> keys;
  std::string pending = "\x1b[2";
  pending.erase(0, decoder.Decode(pending, false, keys));
  pending += "4~";
  EXPECT_EQ(decoder.Decode(pending, false, keys), pending.size());
  EXPECT_EQ(Show(keys), Show({Ext(F(12))}));
}

TEST(KeyDecoder, TheTerminalsOwnSequencesComeFirst) {
  const KeyDecoder decoder({{"\x1b[11^", Ext(F(1))}, {"\x1b[Z", Ext(kUp)}, {"q", Ext(kDown)}});
  EXPECT_EQ(Show(DecodeAll(decoder, "\x1b[11^\x1b[Zq")), Show({Ext(F(1)), Ext(kUp), Ch('q')}));
  std::vector<KeyEvent> keys;
  EXPECT_EQ(decoder.Decode("\x1b[11", false, keys), 0u);  // a prefix of a declared key waits
}

// The mouse's reports, as the key stream carries them.
KeyEvent Mouse(MouseEvent::Action action, int col, int row) {
  KeyEvent key;
  key.mouse = MouseEvent{action, col, row};
  return key;
}
std::string ShowEvents(const std::vector<KeyEvent>& events) {
  std::string text;
  for (const KeyEvent& event : events) {
    if (event.paste) {
      text += "paste[";
      for (std::size_t i = 0; i < event.paste->lines.size(); ++i)
        text += (i ? "|" : "") + event.paste->lines[i];
      text += "] ";
      continue;
    }
    if (!event.mouse) {
      text += Show({event});
      continue;
    }
    const char* action[] = {"press", "drag", "release"};
    text += std::string(action[static_cast<int>(event.mouse->action)]) + "@" +
            std::to_string(event.mouse->col) + "," + std::to_string(event.mouse->row) + " ";
  }
  return text;
}
std::string X10(int button, int col, int row) {
  return std::string("\x1b[M") + static_cast<char>(32 + button) + static_cast<char>(32 + col) +
         static_cast<char>(32 + row);
}

TEST(KeyDecoder, MouseReportsOfTheFirstButtonBecomeMouseEvents) {
  using A = MouseEvent::Action;
  const KeyDecoder decoder;
  const std::vector<Case> cases = {
      // SGR: pressed, moved while held, let go; Shift, Alt and Ctrl make no difference.
      {"\x1b[<0;10;5M", {Mouse(A::Press, 10, 5)}},
      {"\x1b[<32;30;5M", {Mouse(A::Drag, 30, 5)}},
      {"\x1b[<0;30;5m", {Mouse(A::Release, 30, 5)}},
      {"\x1b[<20;1;1M", {Mouse(A::Press, 1, 1)}},
      {"\x1b[<0;200;60M", {Mouse(A::Press, 200, 60)}},  // beyond the screen: the loop decides
      // The older form: ESC [ M and three bytes of 32 plus the value.
      {X10(0, 10, 5), {Mouse(A::Press, 10, 5)}},
      {X10(32, 11, 5), {Mouse(A::Drag, 11, 5)}},
      {X10(3, 11, 5), {Mouse(A::Release, 11, 5)}},
      // Other buttons, the wheel and moves without a button: nothing.
      {"\x1b[<1;10;5M", {}}, {"\x1b[<2;10;5M", {}}, {"\x1b[<2;10;5m", {}},
      {"\x1b[<64;10;5M", {}}, {"\x1b[<65;10;5M", {}}, {"\x1b[<35;10;5M", {}},
      {"\x1b[<34;10;5M", {}}, {X10(2, 10, 5), {}}, {X10(96, 10, 5), {}},
      // Malformed reports are dropped whole, the keys around them kept.
      {"a\x1b[<0;10Mb", {Ch('a'), Ch('b')}},
      {"\x1b[<;10;5M", {}}, {"\x1b[<0;10;5;7M", {}}, {"\x1b[<0;;5M", {}},
      {"\x1b[<0;99999999999;5M", {}},
      {"\x1b[<0;10;5M\x1b[<32;11;5M\x1b[A", {Mouse(A::Press, 10, 5), Mouse(A::Drag, 11, 5), Ext(kUp)}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShowEvents(DecodeAll(decoder, c.bytes)), ShowEvents(c.keys)) << ::testing::PrintToString(c.bytes);
}

TEST(KeyDecoder, AMouseReportCutShortWaitsAndIsThenDroppedWhole) {
  const KeyDecoder decoder;
  for (const std::string cut : {"\x1b[<", "\x1b[<0", "\x1b[<0;10;", "\x1b[<32;10;5", "\x1b[M", "\x1b[M !"}) {
    SCOPED_TRACE(::testing::PrintToString(cut));
    std::vector<KeyEvent> keys;
    EXPECT_EQ(decoder.Decode(cut, false, keys), 0u);  // the rest may still come
    EXPECT_EQ(decoder.Decode(cut, true, keys), cut.size());
    EXPECT_EQ(ShowEvents(keys), "");  // never read as keys
  }
  // Byte by byte, a report comes out as one event.
  std::vector<KeyEvent> keys;
  std::string pending;
  for (const char c : std::string("\x1b[<32;41;12M")) {
    pending += c;
    pending.erase(0, decoder.Decode(pending, false, keys));
  }
  EXPECT_EQ(ShowEvents(keys), ShowEvents({Mouse(MouseEvent::Action::Drag, 41, 12)}));
}

KeyEvent Pasted(std::vector<std::string> lines) {
  KeyEvent event;
  event.paste = PastedText{std::move(lines)};
  return event;
}

// Bracketed paste: the text between the markers is one piece, never keys.
TEST(KeyDecoder, PastedTextComesAsOnePieceOfLines) {
  const KeyDecoder decoder;
  struct PasteCase {
    std::string bytes;
    std::vector<KeyEvent> events;
  };
  const PasteCase cases[] = {
      {"\x1b[200~abc\r\nLine two\rEy\nx\x1b[201~", {Pasted({"abc", "Line two", "Ey", "x"})}},
      {"\x1b[200~\x1b[201~", {Pasted({""})}},
      {"\x1b[200~ab\n\x1b[201~q", {Pasted({"ab", ""}), Ch('q')}},
      // UTF-8 as code page 437, a character it lacks left out, a tab to the next 8 columns.
      {"\x1b[200~Caf\xc3\xa9 \xe2\x94\x80\xe4\xb8\xad\tx\x1b[201~", {Pasted({"Caf\x82 \xc4  x"})}},
      // No end marker: the paste ends before the next key that cannot be typed text; that
      // key and what follows are keys again.
      {"\x1b[200~abc\x1b[Adef", {Pasted({"abc"}), Ext(kUp), Ch('d'), Ch('e'), Ch('f')}},
      {"\x1b[200~ab\x02" "c", {Pasted({"ab"}), Ch(2), Ch('c')}},
      {"\x1b[200~ab\x7f", {Pasted({"ab"}), Ch(8)}},
      {"\x1b[200~abc", {Pasted({"abc"})}},  // nothing more came in time
      {"\x1b[200~ab\x1b[20", {Pasted({"ab"})}},
      {"x\x1b[201~y", {Ch('x'), Ch('y')}},  // an end marker alone is dropped
  };
  for (const PasteCase& c : cases)
    EXPECT_EQ(ShowEvents(DecodeAll(decoder, c.bytes)), ShowEvents(c.events))
        << ::testing::PrintToString(c.bytes);
}

TEST(KeyDecoder, APasteWaitsForItsEndLongerThanAKeyDoes) {
  const KeyDecoder decoder;
  for (const std::string cut : {"\x1b[200~ab", "\x1b[200~ab\r\n", "\x1b[200~ab\x1b[201"}) {
    std::vector<KeyEvent> keys;
    EXPECT_EQ(decoder.Decode("z" + cut, false, keys), 1u) << ::testing::PrintToString(cut);
    EXPECT_EQ(KeyDecoder::Patience(cut), std::chrono::milliseconds(1000));
  }
  EXPECT_EQ(KeyDecoder::Patience("\x1b["), std::chrono::milliseconds(25));
  EXPECT_EQ(KeyDecoder::Patience("\x1b"), std::chrono::milliseconds(25));
  // Split over reads, it is still one piece.
  std::vector<KeyEvent> keys;
  std::string pending;
  for (const std::string part : {"\x1b[200~one\r", "\ntw", "o\x1b[2", "01~k"}) {
    pending += part;
    pending.erase(0, decoder.Decode(pending, false, keys));
  }
  EXPECT_EQ(ShowEvents(keys), ShowEvents({Pasted({"one", "two"}), Ch('k')}));
}

}  // namespace
}  // namespace velm
