#pragma once
// Shell commands from inside the editor: the > command and ExecuteCommand, which runs one
// command line as if typed at a shell prompt.
#include <string_view>

#include "editor/editor.h"

namespace velm {

// Runs the text, cut to 80 characters, with /bin/sh -c and returns when it has finished. While
// the console's terminal is lent the command has the terminal to itself; otherwise (the
// headless monitor) its output and errors are written through the console, each line feed
// going to column 1 of the next row and tabs to the next multiple of 8 columns.
void ExecuteCommand(Console& console, std::string_view text);

// >: clears the screen, says "Enter EXIT to exit DOS." and runs each line typed at
// "Enter DOS command --> " (the closing EXIT, in any case, and empty lines included) until
// EXIT; end of input at the prompt ends it the same way. On a real terminal the terminal is
// handed over for the whole time, so the prompt, the typed lines and interactive programs use
// it directly. Then the design screen is rebuilt. The design is not touched meanwhile.
void HandleDosCommandKey(Editor& ed);

}  // namespace velm
