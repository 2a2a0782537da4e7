#pragma once

// The life of a companion-application stand-in: it joins the desktop session as a running
// application, records that it started, and runs its main loop until it is asked to stop.

#include <functional>
#include <string>

#include "platform/value.h"

namespace platform::sim::peers {

// Calls setUp (which adds the stand-in's observers), records {"event": "launched"} merged with
// what describeLaunch returns, then runs until SIGTERM or SIGINT. Returns the exit status.
int runPeer(int argc, char** argv, const std::string& name, const std::function<void()>& setUp,
            const std::function<Value()>& describeLaunch = {});

}  // namespace platform::sim::peers
