#pragma once

// Dynamic identifiers: the names given to filename extensions that no known type claims. The
// extension is encoded in the name (base 32 over its UTF-8 bytes), so the name leads back to it
// and the same extension always gets the same name.

#include <optional>
#include <string>
#include <string_view>

namespace platform::sim {

std::string dynamicIdentifierForExtension(std::string_view lowerCaseExtension);
// The extension a dynamic identifier stands for; nullopt for any other identifier.
std::optional<std::string> extensionOfDynamicIdentifier(std::string_view identifier);

}  // namespace platform::sim
