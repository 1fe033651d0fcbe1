#pragma once
// An editor of its own on a headless monitor, for running a command's own code on a design
// that nobody sees: the export imports an ANSI or text file with it exactly as L and A would.
#include "editor/editor.h"
#include "platform/headless_monitor.h"

namespace velm {

struct OffScreenEditor {
  OffScreenEditor() { ResetDesign(ed.design); }
  OffScreenEditor(const OffScreenEditor&) = delete;
  OffScreenEditor& operator=(const OffScreenEditor&) = delete;

  HeadlessMonitor monitor;
  ScreenMemory screen;
  Console console{screen, monitor};
  Editor ed{Design{}, EditorState{}, console};
};

}  // namespace velm
