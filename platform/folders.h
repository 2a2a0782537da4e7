#pragma once

// Standard folders of the user and of the program, the Linux way (see docs/platform-fs.md):
// the real home is $HOME (what the original calls "/Users/" + login name), containers and
// application scripts live under $XDG_DATA_HOME/menuvia. Every answer is read from the
// environment when asked, so a test session with its own HOME gets its own folders.

#include <string>
#include <string_view>

#include "platform/fs_error.h"

namespace platform::folders {

std::string home();         // the user's real home, also inside the sandbox
std::string usersFolder();  // the folder that holds the home
std::string loginName();    // the home's last component

std::string desktop();
std::string documents();
std::string downloads();
std::string pictures();
std::string music();
std::string movies();
std::string publicFolder();

// The Applications folder of the session: installed application bundles.
std::string applications();

// The user-domain Library folder as this process sees it: inside the sandbox the container's
// Library path ($HOME/Library/Containers/<bundle id>/Data/Library, a path only: nothing is kept
// there), outside it $HOME/Library.
std::string library();
std::string containerLibrary(std::string_view bundleIdentifier);

// $XDG_DATA_HOME/menuvia/Containers/<bundle id>/Data: where a sandboxed program keeps its own
// files. Not created.
std::string sandboxContainer(std::string_view bundleIdentifier);

// $XDG_DATA_HOME/menuvia/Group Containers/<group id>, created when missing. An empty or
// path-like identifier ("/", "..") is refused.
fs::Result<std::string> groupContainer(std::string_view groupIdentifier);

// $XDG_DATA_HOME/menuvia/Application Scripts/<bundle id>, created when missing. The form
// without an identifier uses the sandbox profile's and fails outside the sandbox.
fs::Result<std::string> applicationScripts(std::string_view bundleIdentifier);
fs::Result<std::string> applicationScripts();

// The temporary folder of this process: inside the sandbox the container's tmp folder
// (created), outside it $TMPDIR or /tmp.
std::string temporary();

}  // namespace platform::folders
