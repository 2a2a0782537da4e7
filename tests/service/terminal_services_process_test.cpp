// The terminal services table against the Terminal and iTerm2 stand-ins, separate programs that
// the Services start and that record the folder they are given.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/terminal/terminal_service.h"
#include "platform/log.h"
#include "platform/pasteboard.h"
#include "platform/sim/peers/peer_record.h"
#include "tests/app/support/app_processes.h"

namespace menuvia {
namespace {

using platform::sim::peers::readRecords;
using testing::installPeer;

// registry refers to the shared TerminalServiceRegistry, so every test drives the same instance.
class TerminalServicesProcessTest : public testing::AppProcessTest {
  protected:
    // Creates the folder under the test home, parents included, and returns its path.
    std::string makeFolder(const std::string& name) const {
        const auto path = std::filesystem::path(home()) / name;
        std::filesystem::create_directories(path);
        return path.string();
    }
    // The service requests the stand-in recorded, in order.
    static std::vector<platform::Value> requests(const std::string& peer) {
        std::vector<platform::Value> found;
        for (const auto& record : readRecords(peer)) {
            if (record["event"] == platform::Value("service")) {
                found.push_back(record);
            }
        }
        return found;
    }

    TerminalServiceRegistry& registry = TerminalServiceRegistry::sharedInstance();
};

TEST_F(TerminalServicesProcessTest, TheProviderGetsTheFolderAndTheGeneralPasteboardStays) {
    installPeer("Terminal.app");
    installPeer("iTerm.app");
    ASSERT_EQ(registry.services().size(), 4u);
    // Spaces, quotes and a dollar sign in the name check that the path arrives exactly as given.
    const std::string folder = makeFolder("Work/a b 'c' $d");
    const auto general = platform::Pasteboard::general().changeCount();

    registry.executeServiceAtPath(folder, "com.apple.terminal.window");
    registry.executeServiceAtPath(folder, "com.apple.terminal.tab");
    registry.executeServiceAtPath(folder, "com.googlecode.iterm2.window");

    const auto terminal = requests("Terminal");
    ASSERT_EQ(terminal.size(), 2u);
    EXPECT_EQ(terminal[0]["message"], platform::Value("newTerminalAtFolder"));
    EXPECT_EQ(terminal[1]["message"], platform::Value("newTerminalTabAtFolder"));
    // Each request arrives on a pasteboard of its own.
    EXPECT_NE(terminal[0]["pasteboard"], terminal[1]["pasteboard"]);
    const auto iterm = requests("iTerm2");
    ASSERT_EQ(iterm.size(), 1u);
    EXPECT_EQ(iterm[0]["message"], platform::Value("openWindowHere"));
    for (const auto& request : {terminal[0], terminal[1], iterm[0]}) {
        EXPECT_EQ(request["path"], platform::Value(folder));
        EXPECT_TRUE(request["isFolder"].boolValue());
    }
    // Handing over the folder must not touch the general pasteboard.
    EXPECT_EQ(platform::Pasteboard::general().changeCount(), general);
}

TEST_F(TerminalServicesProcessTest, FilesAndMissingPathsAreNeverHandedOver) {
    installPeer("Terminal.app");
    const auto file = std::filesystem::path(home()) / "notes.txt";
    std::ofstream(file) << "x";
    const platform::log::Capture log;
    registry.executeServiceAtPath(file.string(), "com.apple.terminal.window");
    registry.executeServiceAtPath(home() + "/missing", "com.apple.terminal.window");
    EXPECT_TRUE(readRecords("Terminal").empty());  // not even started
    EXPECT_EQ(log.count(), 0u);
}

TEST_F(TerminalServicesProcessTest, AProviderWithoutTheServiceIsLoggedByName) {
    installPeer("Terminal.app");
    const std::string folder = makeFolder("Work");
    const platform::log::Capture log;
    registry.executeServiceNamed("New Terminal Split at Folder", folder);
    EXPECT_TRUE(requests("Terminal").empty());
    std::size_t failures = 0;
    for (const auto& line : log.lines()) {
        failures += line.find("Failed to perform service: New Terminal Split at Folder") !=
                            std::string::npos
                        ? 1
                        : 0;
    }
    EXPECT_EQ(failures, 1u);
}

}  // namespace
}  // namespace menuvia
