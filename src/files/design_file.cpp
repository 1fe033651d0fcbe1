#include "files/design_file.h"

namespace velm {

void SaveDesign(Editor&) {}
void LoadDesign(Editor&) {}

}  // namespace velm
