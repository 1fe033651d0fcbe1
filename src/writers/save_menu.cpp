#include "writers/save_menu.h"

namespace velm {

void SaveMenu(Editor&) {}

}  // namespace velm
