#pragma once
// The terminal monitor's signal handling: the terminal is left usable on every way out (a
// fatal signal, a normal exit, an uncaught error), a stop from outside gives the shell its
// terminal until the program is continued, and a resize or a continue is noted for the
// monitor, which the handlers wake through a pipe. A handler may only make plain system
// calls, so the bytes and the modes that give the terminal back are prepared beforehand.
#include <string_view>

namespace velm::terminal_signals {

// Reads the terminal's modes as the shell has them (standard input) and derives the
// program's raw mode from them; false when standard input has no modes.
bool ReadModes();
// Puts the terminal in the program's raw mode, or back in the shell's modes.
void UseProgramModes();
void UseShellModes();

// The bytes that give the terminal back to the shell: attributes off, the cursor shown, the
// normal screen. Kept up to a few hundred bytes.
void SetHandBack(std::string_view bytes);

// Installs the handlers and arms them: from now on the monitor owns the terminal. The
// handlers write a byte to `wake_fd`; `restore` gives the terminal back on a normal exit or
// an uncaught error while armed.
void Install(int wake_fd, void (*restore)());
void Remove();

// Whether the monitor owns the terminal (the handlers give it back only then).
bool Armed();
void SetArmed(bool armed);
// While a shell command owns the terminal, Ctrl-C and Ctrl-\ typed for it are its business.
void SetSuspended(bool suspended);

// Whether a resize, or a continue after a stop, has come since last taken; taking clears it.
bool TakeResized();
bool TakeContinued();
bool Pending();

}  // namespace velm::terminal_signals
