/*
 * Holds the four texts of one terminal service row, moved in at construction and handed back
 * unchanged; description() joins them into a single line for debugging.
 */
#include "app/terminal/terminal_service.h"

#include <utility>

namespace menuvia {

TerminalService::TerminalService(std::string applicationName, std::string serviceDescription,
                                 std::string serviceName, std::string identifier)
    : applicationName_(std::move(applicationName)),
      serviceDescription_(std::move(serviceDescription)),
      serviceName_(std::move(serviceName)),
      identifier_(std::move(identifier)) {}

// Builds exactly what the constructor builds, from the same four arguments in the same order.
TerminalService TerminalService::serviceWithApplicationName(std::string applicationName,
                                                            std::string serviceDescription,
                                                            std::string serviceName,
                                                            std::string identifier) {
    return TerminalService(std::move(applicationName), std::move(serviceDescription),
                           std::move(serviceName), std::move(identifier));
}

std::string TerminalService::description() const {
    // Values are inserted as they stand, without quoting, behind labels that keep the "self."
    // names.
    return "<TerminalService: self.applicationName=" + applicationName_ +
           ", self.serviceDescription=" + serviceDescription_ +
           ", self.serviceName=" + serviceName_ + ", self.identifier=" + identifier_ + ">";
}

}  // namespace menuvia
