/*
 * Checks that ParseCommandLine takes the sound and mouse switches out of the arguments, wherever
 * they stand, and hands on the first one left, or an empty string, as the editor's argument.
 */
#include <gtest/gtest.h>

#include "app/command_line.h"

namespace velm {
namespace {

TEST(EditorOptions, StartTheEditorWithTheFirstOtherArgumentReadForSlashM) {
  struct Case {
    std::vector<std::string> args;
    std::string first_argument;
    bool sound;
    // Defaulted so that only rows with --no-mouse need a fourth value.
    bool mouse = true;
  };
  const Case cases[] = {
      {{}, "", true},
      {{"/m"}, "/m", true},
      {{"--no-sound"}, "", false},
      {{"--no-sound", "/M"}, "/M", false},
      {{"/M", "--no-sound"}, "/M", false},
      {{"--no-mouse", "x/m"}, "x/m", true, false},
      {{"--no-mouse", "--no-sound"}, "", false, false},
  };
  for (const Case& c : cases) {
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.action, CommandLine::Action::StartEditor) << line.error;
    EXPECT_EQ(line.first_argument, c.first_argument);
    EXPECT_EQ(line.sound, c.sound);
    EXPECT_EQ(line.mouse, c.mouse);
  }
  // With an export option they are no longer the editor's.
  EXPECT_EQ(ParseCommandLine({"--no-sound", "--no-color"}).action, CommandLine::Action::Refuse);
  // A value on the switch is refused, not passed on as the first argument.
  EXPECT_EQ(ParseCommandLine({"--no-sound=1"}).action, CommandLine::Action::Refuse);
}

}  // namespace
}  // namespace velm
