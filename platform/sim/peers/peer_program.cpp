/*
 * Runs a peer program: it initialises the program, queries the workspace's running applications,
 * lets the caller add observers, appends a launched record, then blocks in the main run loop until
 * a termination signal stops it.
 */
#include "platform/sim/peers/peer_program.h"

#include "platform/log.h"
#include "platform/program.h"
#include "platform/runloop.h"
#include "platform/sim/peers/peer_record.h"
#include "platform/termination_signals.h"
#include "platform/workspace.h"

namespace platform::sim::peers {

int runPeer(int argc, char** argv, const std::string& name, const std::function<void()>& setUp,
            const std::function<Value()>& describeLaunch) {
    initializeProgram(argc, argv, name);
    // Looking at the session lists this program among its running applications.
    Workspace::shared().runningApplications();
    setUp();
    Value launched = describeLaunch ? describeLaunch() : Value(Dictionary{});
    // Set last, so an "event" key returned by describeLaunch is overwritten.
    launched.set("event", "launched");
    appendRecord(name, std::move(launched));
    auto& loop = RunLoop::main();
    handleTerminationSignals([&loop] { loop.stop(); });
    log::info("running");
    loop.run();
    return 0;
}

}  // namespace platform::sim::peers
