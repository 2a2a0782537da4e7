// iTerm2 stand-in: "New iTerm2 Tab Here" and "New iTerm2 Window Here".

#include "platform/sim/peers/terminal_peer.h"

int main(int argc, char** argv) {
    return platform::sim::peers::runTerminalPeer(argc, argv, "iTerm2", "iTerm2",
                                                 {"openTabHere", "openWindowHere"});
}
