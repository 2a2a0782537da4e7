#pragma once

// Application bundles in the session's Applications folder that declare system services, as the
// applications that provide them do in their Info.plist.

#include <string>
#include <vector>

namespace menuvia::testing {

// One service as the bundle declares it: its menu title and the message sent to its provider.
struct DeclaredService {
    const char* title;
    const char* message;
};

// Installs "name.app" with the bundle identifier, declaring the services at the port, and a
// program that does nothing.
void installServiceApplication(const std::string& name, const std::string& identifier,
                               const std::string& port,
                               const std::vector<DeclaredService>& declared);

}  // namespace menuvia::testing
