#pragma once

// Where the simulated platform keeps its state, following the Linux conventions. Every
// location is read from the environment when asked, so a test that points HOME and the
// XDG_* variables at a temporary folder gets a fresh desktop.

#include <filesystem>
#include <string>

namespace platform::locations {

std::filesystem::path home();               // $HOME
std::filesystem::path configRoot();         // $XDG_CONFIG_HOME/menuvia (default ~/.config/menuvia)
std::filesystem::path preferencesFolder();  // configRoot()/Preferences
std::filesystem::path dataRoot();  // $XDG_DATA_HOME/menuvia (default ~/.local/share/menuvia)
// $XDG_STATE_HOME/menuvia (default ~/.local/state/menuvia): the programs' logs.
std::filesystem::path stateRoot();
// $XDG_RUNTIME_DIR/menuvia; without it $TMPDIR (or /tmp)/menuvia-<uid>, made 0700, or taken when
// it is this user's own folder with mode 0700. Anything else there stops the program with an
// error in the log: the session's pasteboards and state would be open to another user.
std::filesystem::path runtimeRoot();
std::string loginName();  // the last component of home()

}  // namespace platform::locations
