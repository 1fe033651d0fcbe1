#pragma once
// The Save menu: the one entry to every output of the editor.
#include "editor/console.h"

namespace velm {

void SaveMenu(Editor& ed);  // S

}  // namespace velm
