#pragma once

// The icons the system draws for the user's home folder and its standard folders.

#include <string>

#include "platform/ui/image.h"

namespace menuvia {

// For the home folder and its Desktop, Documents, Public, Pictures, Downloads, Movies, Music
// and Sites folders (the exact paths), the system's own icon file for that folder; for any other
// path, or when that file does not load, the path's workspace icon.
platform::ui::Image homeSubfolderIcon(const std::string& path);

}  // namespace menuvia
