#pragma once
// The design as a web page: one HTML file with no script or style from outside. The 80 x 25
// cells in a monospace grid in the 16 PC colours (blinking cells blink, by a CSS animation),
// each input field an <input> of its length in its place, in a <form> whose names are the
// fields' identifiers (a number field has a pattern and inputmode for its numbers and is
// checked against its range), and the teletype lines typed out by a small inline script,
// with their tones through the Web Audio API once the page has been clicked.
#include <string_view>

#include "editor/design.h"
#include "writers/row_walk.h"

namespace velm {

GeneratedFile BuildHtmlPage(const Design& design, std::string_view program_name);

}  // namespace velm
