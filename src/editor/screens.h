#pragma once
// The two full screens: the framed title screen shown once at start-up, and the command list
// shown by F1. Each comes in two variants: with DirectWrite the frame goes straight into
// screen memory in fixed colours (title and help at column 6, row 3); without it (/M) the
// same text goes through the console in the current colours (title at column 5, row 2, help
// from column 1, row 2).
#include <array>
#include <string>

#include "editor/editor.h"

namespace velm {

inline constexpr int kTitleLineWidth = 71;
inline constexpr int kHelpLineWidth = 70;
inline constexpr int kFrameLines = 20;

// The title frame's twenty lines; the title line sits four columns further right in the
// direct variant than in the console one.
std::array<std::string, kFrameLines> TitleFrame(bool direct);

// The help frame's twenty lines: a single-line box round the eighteen command texts.
const std::array<std::string, kFrameLines>& HelpFrame();

// Shows the title screen and waits for a key, which is thrown away (an extended key's scan
// code stays waiting for the next read). Leaves the screen cleared in black.
void ShowTitle(Editor& ed);

// F1: drops a pending box, shows the command list and waits for a key, which is left in
// LastKey (an extended key's scan code stays waiting); then the design is redrawn with the
// StatusLine.
void ShowHelp(Editor& ed);

}  // namespace velm
