#pragma once

// A terminal application stand-in (Terminal, iTerm2): it offers its "open a shell at this
// folder" services and records every request with the path it received.

#include <string>
#include <vector>

namespace platform::sim::peers {

// Registers a provider at the port with a handler for each message, then runs as runPeer does.
// Each request appends {"event": "service", "message", "path" (the pasteboard's text, empty when
// it has none), "isFolder", "pasteboard" (its name)} to the peer's records.
int runTerminalPeer(int argc, char** argv, const std::string& name, const std::string& port,
                    const std::vector<std::string>& messages);

}  // namespace platform::sim::peers
