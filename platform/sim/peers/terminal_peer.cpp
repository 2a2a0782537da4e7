/*
 * Builds a terminal peer: it creates one services provider with a handler for each message name,
 * registers it under the port, then runs the common runPeer life. Each handler takes the path from
 * the pasteboard's text and appends a service record to the peer's file. It leaves the handler's
 * other string argument and its reply untouched.
 */
#include "platform/sim/peers/terminal_peer.h"

#include <memory>

#include "platform/fs.h"
#include "platform/pasteboard.h"
#include "platform/services.h"
#include "platform/sim/peers/peer_program.h"
#include "platform/sim/peers/peer_record.h"

namespace platform::sim::peers {

int runTerminalPeer(int argc, char** argv, const std::string& name, const std::string& port,
                    const std::vector<std::string>& messages) {
    // Capturing by reference works because runPeer calls this before runTerminalPeer returns.
    const auto offerServices = [&] {
        auto provider = std::make_shared<services::ServicesProvider>();
        for (const auto& message : messages) {
            provider->addHandler(
                message, [name, message](Pasteboard& pasteboard, const std::string&, std::string&) {
                    const std::string path = pasteboard.string().value_or("");
                    Value record = Dictionary{};
                    record.set("event", "service");
                    record.set("message", message);
                    record.set("path", path);
                    // An empty path is never looked up on disk and is recorded with isFolder
                    // false.
                    record.set("isFolder", !path.empty() && fs::isDirectory(path));
                    record.set("pasteboard", pasteboard.name());
                    appendRecord(name, std::move(record));
                });
        }
        services::registerServicesProvider(provider, port);
    };
    return runPeer(argc, argv, name, offerServices);
}

}  // namespace platform::sim::peers
