/*
 * Builds the editor's start command and brings a new pane to the command loop, recognised by its
 * status line.
 */
#include "support/editor_pane.h"

namespace velm::testing {

std::vector<std::string> EditorCommand(const std::string& folder) {
  if (folder.empty()) return {VELM_BINARY};
  // The argument after the script becomes $0, so the binary's path needs no quoting; exec puts the
  // editor in the shell's place.
  return {"sh", "-c", "cd " + ShellQuote(folder) + " && exec \"$0\"", VELM_BINARY};
}

std::unique_ptr<TmuxPane> StartEditorPane(const std::vector<std::string>& argv) {
  auto pane = std::make_unique<TmuxPane>(argv);
  EXPECT_TRUE(pane->Started()) << pane->Error();
  pane->WaitUntil([](const std::string& screen) {
    return screen.find(kStatusLineKeys) != std::string::npos ||
           screen.find("Press any key") != std::string::npos;
  });
  if (pane->Capture().find(kStatusLineKeys) == std::string::npos) pane->SendText(" ");
  EXPECT_TRUE(pane->WaitFor(kStatusLineKeys)) << pane->Capture();
  return pane;
}

}  // namespace velm::testing
