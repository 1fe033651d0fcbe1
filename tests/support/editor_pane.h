#pragma once
// The real editor in a tmux pane, for tests of what a user sees.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/tmux_pane.h"

namespace velm::testing {

inline constexpr std::string_view kStatusLineKeys =
    "F1:Help ESC Exit Load Save Box Input Color Text Get graphic";

// The command that starts the editor, in `folder` when one is given.
std::vector<std::string> EditorCommand(const std::string& folder = {});

// Starts `argv` (normally EditorCommand()) and waits for the command loop, past the title
// screen if there is one. Test expectations fail when it does not get there.
std::unique_ptr<TmuxPane> StartEditorPane(const std::vector<std::string>& argv = EditorCommand());

}  // namespace velm::testing
