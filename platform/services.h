#pragma once

// Services: programs offer work on what another program hands them on a pasteboard (translate
// the selected text, make a picture of it...). A program declares its services in its bundle's
// Info.plist under "NSServices", one dictionary each:
//
//   "NSMenuItem"  {"default": the service's name as the Services menu shows it}
//   "NSMessage"   the handler's message name
//   "NSPortName"  the port the providing program registers
//   "NSUserData"  optional text handed to the handler
//
// and at run time registers a provider under that port. performService finds a declaration by
// its name among the session's installed applications and the service bundles in their plug-ins
// folders ("Contents/PlugIns/*.service"), starts the declaring program when no
// process has registered the port yet, and hands the request to the provider's process, which
// runs the handler on its main run loop with the same pasteboard (pasteboards are shared by the
// session).

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pasteboard.h"
#include "platform/runloop.h"

namespace platform::services {

// The service pasteboard, the declaration's user data (empty when it has none), and an error
// text that the handler sets to report a failure.
using ServiceHandler =
    std::function<void(Pasteboard& pasteboard, const std::string& userData, std::string& error)>;

// What a program offers: its handlers by message name.
class ServicesProvider {
  public:
    void addHandler(std::string message, ServiceHandler handler);
    // Nothing for a message this provider has no handler for.
    const ServiceHandler* handler(std::string_view message) const;

  private:
    std::map<std::string, ServiceHandler, std::less<>> handlers_;
};

// From now on this process answers the requests for the port with the provider (on its main
// run loop). A later registration of the port, here or in another process, takes it over.
void registerServicesProvider(std::shared_ptr<ServicesProvider> provider,
                              const std::string& portName);

// One service as a bundle declares it.
struct ServiceDeclaration {
    std::string title;  // the name the Services menu shows, by which it is performed
    std::string message;
    std::string port;
    std::string userData;
    std::string bundlePath;  // the declaring bundle, launched when no process holds the port
    friend bool operator==(const ServiceDeclaration&, const ServiceDeclaration&) = default;
};

// The services the bundle at the path declares, in its order (none when it is no bundle).
std::vector<ServiceDeclaration> servicesDeclaredBy(const std::string& bundlePath);
// Every service the session offers: those of the installed applications, each followed by
// those of the service bundles in its plug-ins folder.
std::vector<ServiceDeclaration> declaredServices();

// A services program runs once per session: true when this process now holds the session's
// claim for the name (a bundle identifier), false while another live process holds it. The
// claim ends with the process, however it ends.
bool claimSoleProvider(const std::string& name);

// Performs the service of that name with the pasteboard and returns once the provider has
// answered (the main run loop turns meanwhile). False when no installed application declares
// the service, its program cannot be started or does not answer within the timeout, it has no
// handler for the message, or the handler reported an error; failure, when given, then says
// which, in words (the handler's own error text when it gave one).
bool performService(const std::string& serviceName, const Pasteboard& pasteboard,
                    Seconds timeout = Seconds(30), std::string* failure = nullptr);
// Performs that declaration's service, as above.
bool performService(const ServiceDeclaration& declaration, const Pasteboard& pasteboard,
                    Seconds timeout = Seconds(30), std::string* failure = nullptr);

}  // namespace platform::services
