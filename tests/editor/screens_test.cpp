/*
 * Checks the title and help screens: their frames as text, where and in what colours they land on
 * a simulated screen, and what the key that closes them does. Both screens have a direct variant
 * and a console variant, the latter chosen by the /M argument, which differ in position and
 * colours. A key script that runs out leaves the waiting screen in place to be read. An extended
 * key arrives as two codes, so the first closes the screen and the scan code is left to be read as
 * a command.
 */
#include "editor/screens.h"

#include <gtest/gtest.h>

#include "support/headless_session.h"

namespace velm {
namespace {

using test::HeadlessSession;

constexpr std::uint8_t kYellowOnBlack = 0x0E, kWhiteOnBlack = 0x0F, kWhiteOnBlue = 0x1F,
                       kYellowOnBlue = 0x1E;

std::string Bytes(std::initializer_list<int> codes) {
  std::string text;
  for (int c : codes) text.push_back(static_cast<char>(c));
  return text;
}

// Start-up with the title screen, stopped while it waits for its key.
void StartAtTitle(HeadlessSession& s, std::string_view argument) {
  // The missing key makes StartEditor throw while the title is up, and swallowing the exception
  // leaves that screen for the caller to read. FAIL returns from the function it stands in, so
  // this helper has to return void.
  try {
    StartEditor(s.ed, argument, true);
    FAIL() << "the title screen did not wait for a key";
  } catch (const KeyScriptExhausted&) {
  }
}

// The loop runs until the help screen waits for its key.
void OpenHelp(HeadlessSession& s, std::string_view keys_before = {}) {
  s.Run(std::string(keys_before) + "{F1}");
}

TEST(TitleFrame, TwentyLinesOf71WithTheNoticeClosingAsTheProductSays) {
  for (bool direct : {true, false}) {
    const auto frame = TitleFrame(direct);
    for (const std::string& line : frame) EXPECT_EQ(line.size(), 71u) << line;
    EXPECT_EQ(frame[0], Bytes({201}) + std::string(69, '\xCD') + Bytes({187}));
    EXPECT_EQ(frame[2], Bytes({204}) + std::string(69, '\xCD') + Bytes({185}));
    EXPECT_EQ(frame[19], Bytes({200}) + std::string(69, '\xCD') + Bytes({188}));
    EXPECT_EQ(frame[7].substr(47), "VS writes programs in  \xBA");
    EXPECT_EQ(frame[9], "\xBA \xB3 TURBO PASCAL   \xB3 BASICA        \xB3 C-LANGUAGE      \xB3"
                        " ASSEMBLER   \xB3  \xBA");
    EXPECT_EQ(frame[15], "\xBA" + std::string(22, ' ') + "Also writes disk files in" +
                             std::string(22, ' ') + "\xBA");
    EXPECT_EQ(frame[16], frame[11]);
    EXPECT_EQ(frame[18], frame[13]);
    for (int k : {1, 3, 4, 5, 6, 7, 8, 12, 14, 17}) {
      EXPECT_EQ(frame[static_cast<std::size_t>(k)].front(), '\xBA') << k;
      EXPECT_EQ(frame[static_cast<std::size_t>(k)].back(), '\xBA') << k;
    }
  }
  // The title text sits four columns further right in the direct variant.
  EXPECT_EQ(TitleFrame(true)[1].find("V E L M"), 19u);
  // These offsets add to the place of each frame: 6 + 19 = column 25 in the direct variant and 5 +
  // 15 = column 20 in the console one.
  EXPECT_EQ(TitleFrame(false)[1].find("V E L M"), 15u);
}

// Unlike the title's lines, these end in a blank outside the box: 67 of border, two corners and
// that blank make 70, and the right edge is at offset 68.
TEST(HelpFrame, EighteenCommandLinesInASingleBox) {
  const auto& frame = HelpFrame();
  for (const std::string& line : frame) EXPECT_EQ(line.size(), 70u) << line;
  EXPECT_EQ(frame[0], "\xDA" + std::string(67, '\xC4') + "\xBF ");
  EXPECT_EQ(frame[19], "\xC0" + std::string(67, '\xC4') + "\xD9 ");
  EXPECT_EQ(frame[1], "\xB3 A - Import ASCII file." + std::string(44, ' ') + "\xB3 ");
  EXPECT_EQ(frame[13], "\xB3 S - Save sketch as a Pascal / Basic / C / Assembler / Ascii file. \xB3 ");
  EXPECT_EQ(frame[14].substr(0, 42), "\xB3 CTRL-K-B  Begin Block for Cut and paste.");
  EXPECT_EQ(frame[18].substr(0, 42), "\xB3 ESC-Press the Escape key to exit to DOS.");
}

TEST(TitleScreen, DirectVariantAtColumn6Row3InFixedColours) {
  HeadlessSession s;
  StartAtTitle(s, "");
  // The frame is 71 wide and 20 high, so from column 6, row 3 its far corner is at column 6 + 70 =
  // 76, row 3 + 19 = 22.
  EXPECT_EQ(s.Cell(6, 3), (ScreenCell{201, kYellowOnBlack}));
  EXPECT_EQ(s.Cell(76, 3), (ScreenCell{187, kYellowOnBlack}));
  EXPECT_EQ(s.Cell(6, 22), (ScreenCell{200, kYellowOnBlack}));
  EXPECT_EQ(s.Cell(76, 22), (ScreenCell{188, kYellowOnBlack}));
  EXPECT_EQ(s.TextAt(25, 4, 31), "V E L M    S C R E E N  Ver 3.0");
  EXPECT_EQ(s.TextAt(31, 23, 16), "Press any key...");
  EXPECT_EQ(s.Cell(31, 23).attr, kWhiteOnBlack);
  EXPECT_EQ(s.Cell(1, 1), (ScreenCell{32, kWhiteOnBlue}));  // the rest of the screen is blue
  EXPECT_EQ(s.Cell(5, 3).attr, kWhiteOnBlue);
  // The prompt covers columns 31 to 46 and the cursor waits at 48, so column 47 lies free between
  // them.
  EXPECT_EQ(s.monitor.LastCursor().col, 48);
  EXPECT_EQ(s.monitor.LastCursor().row, 23);
}

TEST(TitleScreen, ConsoleVariantAtColumn5Row2InTheConsoleColours) {
  HeadlessSession s;
  StartAtTitle(s, "/M");
  EXPECT_EQ(s.Cell(5, 2), (ScreenCell{201, kWhiteOnBlue}));  // bright from HighVideo, on blue
  EXPECT_EQ(s.Cell(75, 2), (ScreenCell{187, kWhiteOnBlue}));
  EXPECT_EQ(s.Cell(5, 21), (ScreenCell{200, kWhiteOnBlue}));
  EXPECT_EQ(s.TextAt(20, 3, 31), "V E L M    S C R E E N  Ver 3.0");
  EXPECT_EQ(s.TextAt(30, 23, 16), "Press any key...");
  EXPECT_EQ(s.Cell(76, 3), (ScreenCell{32, kWhiteOnBlue}));
}

TEST(TitleScreen, AnyKeyReachesTheEditorAndAnExtendedKeyLeavesItsScanCode) {
  HeadlessSession s;
  s.monitor.AddKeys("{Esc}");  // taken by the title, so no exit question follows
  StartEditor(s.ed, "", true);
  EXPECT_EQ(s.TextAt(1, 25, 7), "F1:Help");
  EXPECT_EQ(s.Cell(40, 12), (ScreenCell{219, kYellowOnBlack}));
  EXPECT_EQ(s.Cell(6, 3), (ScreenCell{32, kWhiteOnBlack}));
  s.Loop("");
  EXPECT_FALSE(s.exited);

  // F10 at the title: its scan code 68 reaches the loop as D, which starts an area erase.
  HeadlessSession t;
  t.monitor.AddKeys("{F10}");
  StartEditor(t.ed, "", true);
  t.Loop("");
  EXPECT_TRUE(t.ed.state.ErasePending);
  EXPECT_TRUE(t.ed.state.CursorMode);
}

TEST(HelpScreen, DirectVariantShowsTheCommandListInYellowOnBlue) {
  HeadlessSession s;
  OpenHelp(s);
  EXPECT_EQ(s.TextAt(3, 1, 27), "VELM SCREEN command list...");
  EXPECT_EQ(s.Cell(3, 1).attr, kYellowOnBlack);
  EXPECT_EQ(s.Cell(6, 3), (ScreenCell{218, kYellowOnBlack}));
  EXPECT_EQ(s.Cell(74, 3), (ScreenCell{191, kYellowOnBlack}));
  EXPECT_EQ(s.Cell(6, 22), (ScreenCell{192, kYellowOnBlack}));
  EXPECT_EQ(s.Cell(74, 22), (ScreenCell{217, kYellowOnBlack}));
  for (int k = 0; k < kFrameLines; ++k)
    EXPECT_EQ(s.TextAt(6, k + 3, 70), HelpFrame()[static_cast<std::size_t>(k)]) << k;
  // Eight leading blanks belong to the prompt, so its visible text starts at column 18, the cell
  // whose colour is checked next.
  EXPECT_EQ(s.TextAt(10, 23, 41), "        Press any key for command mode...");
  EXPECT_EQ(s.Cell(18, 23).attr, kYellowOnBlue);
  EXPECT_EQ(s.Cell(1, 24), (ScreenCell{32, kYellowOnBlue}));
}

TEST(HelpScreen, ConsoleVariantFromColumn1InTheCurrentColours) {
  HeadlessSession s;
  s.Start("/M");
  // Foreground 12 and background 1 make the attribute 1 * 16 + 12 = 0x1C expected for the frame.
  s.Loop("CT12{Enter}CB1{Enter}{F1}");  // light red on blue
  EXPECT_EQ(s.TextAt(1, 1, 27), "VELM SCREEN command list...");
  for (int k = 0; k < kFrameLines; ++k)
    EXPECT_EQ(s.TextAt(1, k + 2, 70), HelpFrame()[static_cast<std::size_t>(k)]) << k;
  EXPECT_EQ(s.Cell(1, 2), (ScreenCell{218, 0x1C}));
  EXPECT_EQ(s.TextAt(10, 23, 41), "        Press any key for command mode...");
}

TEST(HelpScreen, TheDesignComesBackAfterwards) {
  for (const char* argument : {"", "/M"}) {
    HeadlessSession s;
    s.Start(argument);
    // F10 switches Draw mode on at 40, 12, the two moves paint through column 42, and the second
    // F10 switches it off, so Down moves on without painting.
    s.Loop("{Right}{Left}{F10}{Right}{Right}{F10}{Down}");  // blocks at 40..42, 12; cursor at 42, 13
    s.Loop("{F1}x");
    EXPECT_EQ(s.ed.state.LastKey, 'x');
    for (int col = 40; col <= 42; ++col)
      EXPECT_EQ(s.Cell(col, 12), (ScreenCell{219, kYellowOnBlack})) << argument << col;
    // In the direct variant the frame has its upper left corner in this cell, so a blank here
    // shows that the frame is gone.
    EXPECT_EQ(s.Cell(6, 3).ch, 32) << argument;
    EXPECT_EQ(s.TextAt(1, 25, 7), "F1:Help");
    EXPECT_EQ(s.Cell(42, 13), (ScreenCell{219, kYellowOnBlack}));  // the cursor block
  }
}

// The key that closed the help screen goes on through the rest of the pass.
TEST(HelpScreen, TheClosingKeyActsAfterwards) {
  HeadlessSession esc;
  esc.Run("{F1}{Esc}");
  EXPECT_EQ(esc.TextAt(1, 1, 37), "Are you sure you want to exit? (Y/N) ");

  HeadlessSession d;
  // D is code 68, the same as F10's scan code, and on the pass that closed the help screen it
  // switches to Draw mode instead of starting an erase. Small d is code 100 and leaves the mode
  // alone.
  d.Run("{F1}D");
  EXPECT_FALSE(d.ed.state.CursorMode);
  EXPECT_EQ(d.TextAt(67, 25, 9), "Draw mode");
  EXPECT_FALSE(d.ed.state.ErasePending);

  HeadlessSession small_d;
  small_d.Run("{F1}d");
  EXPECT_TRUE(small_d.ed.state.CursorMode);

  // F10 at the help screen: the scan code 68 waits and the next pass takes it as D.
  HeadlessSession f10;
  f10.Run("{F1}{F10}");
  EXPECT_TRUE(f10.ed.state.CursorMode);
  EXPECT_TRUE(f10.ed.state.ErasePending);
}

TEST(HelpScreen, DropsAPendingBox) {
  HeadlessSession s;
  // The box is pending from 40, 12 to 42, 14 when F1 is pressed. Enter would finish a box that was
  // still pending, so blank cells show that the help screen ended the command rather than just
  // covering it.
  s.Run("BS{Right}{Right}{Down}{Down}{F1}x{Enter}");
  EXPECT_FALSE(s.ed.state.BoxPending);
  for (int col = 40; col <= 42; ++col)
    for (int row = 12; row <= 14; ++row)
      EXPECT_EQ(s.ed.design.CharGrid.Get(col, row), 32) << col << "," << row;
}

}  // namespace
}  // namespace velm
