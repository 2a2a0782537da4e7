// Terminal stand-in: "New Terminal Tab at Folder" and "New Terminal at Folder".

#include "platform/sim/peers/terminal_peer.h"

int main(int argc, char** argv) {
    return platform::sim::peers::runTerminalPeer(argc, argv, "Terminal", "Terminal",
                                                 {"newTerminalTabAtFolder", "newTerminalAtFolder"});
}
