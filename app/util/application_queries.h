#pragma once

// Questions about the applications installed in the session.

#include <optional>
#include <string>

#include "platform/ui/image.h"

namespace menuvia {

// Whether an application with this bundle identifier is installed.
bool isApplicationInstalled(const std::string& bundleIdentifier);

// The bundle identifier of the installed application of that name; nothing when there is none
// or its bundle names no identifier.
std::optional<std::string> bundleIdentifierForApplicationName(const std::string& name);

// The icon of the first application in the Applications folder whose name (without ".app")
// begins the text; the named image "ApplicationIcon" when none matches or it has no icon.
platform::ui::Image applicationIconForName(const std::string& text);

}  // namespace menuvia
