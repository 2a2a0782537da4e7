// The terminal services table and its performs, against a provider in this process that declares
// Terminal's and iTerm2's services as their applications do.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/terminal/terminal_service.h"
#include "platform/desktop.h"
#include "platform/log.h"
#include "platform/pasteboard.h"
#include "platform/services.h"
#include "tests/app/support/util_fixture.h"
#include "tests/support/service_applications.h"

namespace menuvia::testing {
namespace {

namespace stdfs = std::filesystem;
namespace services = platform::services;

// Each service application is installed and provided under the same port name, which is how a
// perform reaches the handlers in this process.
constexpr const char* kTerminalPort = "TerminalServices";
constexpr const char* kITermPort = "iTerm2Services";

// What one handler call saw: the message it was registered for, the name of the pasteboard it got,
// and that pasteboard's string, or an empty string when it has none.
struct Received {
    std::string message;
    std::string pasteboard;
    std::string path;
};

class TerminalServiceTest : public UtilTest {
  protected:
    // Terminal is installed for every test, so the table always starts with its two rows; iTerm2
    // is added only by tests that call installITerm2.
    TerminalServiceTest() {
        installServiceApplication(
            "Terminal", "com.apple.Terminal", kTerminalPort,
            {{"New Terminal Tab at Folder", "newTab"}, {"New Terminal at Folder", "newWindow"}});
        // The menu titles map to the same messages the provider handles, so performing a Terminal
        // row reaches a handler here.
        provide(kTerminalPort, {"newTab", "newWindow"});
    }

    void installITerm2() {
        installServiceApplication(
            "iTerm", "com.googlecode.iterm2", kITermPort,
            {{"New iTerm2 Tab Here", "tab"}, {"New iTerm2 Window Here", "window"}});
        provide(kITermPort, {"tab", "window"});
    }
    static void removeITerm2() {
        // Deleting the bundle alone is enough for the registry to drop iTerm2's rows, as the first
        // test checks.
        stdfs::remove_all(platform::desktop::sessionApplicationsFolder() / "iTerm.app");
    }

    // Handlers in this process that record the message, the pasteboard and the path on it.
    void provide(const char* port, const std::vector<std::string>& messages) {
        auto provider = std::make_shared<services::ServicesProvider>();
        for (const auto& message : messages) {
            // message is captured by value because each handler outlives this loop; the handlers
            // write into this fixture's received list.
            provider->addHandler(message, [this, message](platform::Pasteboard& board,
                                                          const std::string&, std::string&) {
                received.push_back({message, board.name(), board.string().value_or("")});
            });
        }
        services::registerServicesProvider(provider, port);
    }

    static std::vector<std::string> identifiers(const std::vector<TerminalService>& rows) {
        std::vector<std::string> names;
        names.reserve(rows.size());
        for (const auto& row : rows) {
            names.push_back(row.identifier());
        }
        return names;
    }

    // The registry is one process-wide instance, and services() reflects bundles installed or
    // removed after the fixture was built.
    TerminalServiceRegistry& registry = TerminalServiceRegistry::sharedInstance();
    std::vector<Received> received;
};

// Rows keep a fixed order: Terminal's tab and window come first, then iTerm2's tab and window.
// Each identifier is the lowercased bundle identifier followed by tab or window.
TEST_F(TerminalServiceTest, TheTableFollowsITerm2BeingInstalledAndRemoved) {
    const std::vector<std::string> terminal{"com.apple.terminal.tab", "com.apple.terminal.window"};
    EXPECT_EQ(identifiers(registry.services()), terminal);

    installITerm2();
    const auto rows = registry.services();
    auto all = terminal;
    all.insert(all.end(), {"com.googlecode.iterm2.tab", "com.googlecode.iterm2.window"});
    EXPECT_EQ(identifiers(rows), all);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2], TerminalService("iTerm2", "Open iTerm Tab", "New iTerm2 Tab Here",
                                       "com.googlecode.iterm2.tab"));
    EXPECT_EQ(rows[3].serviceName(), "New iTerm2 Window Here");

    removeITerm2();
    EXPECT_EQ(identifiers(registry.services()), terminal);
    // The removed row no longer resolves through activeService either, not only in the listing.
    EXPECT_FALSE(registry.activeService("com.googlecode.iterm2.tab"));
}

TEST_F(TerminalServiceTest, ActiveServiceMatchesTheWholeIdentifier) {
    const auto window = registry.activeService("com.apple.terminal.window");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->serviceName(), "New Terminal at Folder");
    EXPECT_EQ(window->description(),
              "<TerminalService: self.applicationName=Terminal, self.serviceDescription=Open "
              "Terminal Window, self.serviceName=New Terminal at Folder, "
              "self.identifier=com.apple.terminal.window>");
    // Each near miss must fail: an empty string, a prefix, a different letter case, a trailing
    // space, and the menu title in place of the identifier.
    for (const char* other : {"", "com.apple.terminal", "com.apple.Terminal.window",
                              "com.apple.terminal.window ", "New Terminal at Folder"}) {
        EXPECT_FALSE(registry.activeService(other)) << other;
    }
    EXPECT_EQ(&TerminalServiceRegistry::sharedInstance(), &registry);
}

TEST_F(TerminalServiceTest, AFolderIsHandedToTheProviderOnAPasteboardOfItsOwn) {
    installITerm2();
    // Spaces, quotes, a pipe and non-ASCII characters check that the path reaches the handler
    // unchanged.
    const std::string folder = makeFolder("Work/two words \"quoted\" | 名前");
    // Recorded so the test can show that the general pasteboard was never written.
    const auto general = platform::Pasteboard::general().changeCount();

    registry.executeServiceAtPath(folder, "com.apple.terminal.window");
    registry.executeServiceAtPath(folder, "com.googlecode.iterm2.tab");

    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].message, "newWindow");
    EXPECT_EQ(received[1].message, "tab");
    for (const auto& request : received) {
        EXPECT_EQ(request.path, folder);
        EXPECT_NE(request.pasteboard, "general");
        // Released once performed, so no pasteboard is left behind in the session.
        EXPECT_EQ(platform::Pasteboard::named(request.pasteboard).itemCount(), 0u);
    }
    // Each perform gets a pasteboard of its own, not a shared one.
    EXPECT_NE(received[0].pasteboard, received[1].pasteboard);
    EXPECT_EQ(platform::Pasteboard::general().changeCount(), general);
}

TEST_F(TerminalServiceTest, WhatIsNoFolderPerformsNothingAndLogsNothing) {
    const std::string file = writeFile("notes.txt");
    makeFolder("Work");
    const platform::log::Capture log;
    // A file, a missing path, a relative name and an empty string: none of them names an existing
    // folder by full path.
    for (const std::string& path :
         {file, home() + "/missing", std::string("Work"), std::string()}) {
        registry.executeServiceAtPath(path, "com.apple.terminal.tab");
    }
    EXPECT_TRUE(received.empty());
    // Unlike an identifier without a row, a path that is no folder produces no log line at all.
    EXPECT_EQ(log.count(), 0u);
}

TEST_F(TerminalServiceTest, AnIdentifierWithoutARowPerformsNothingAndLogsOneLine) {
    const std::string folder = makeFolder("Work");
    const platform::log::Capture log;
    registry.executeServiceAtPath(folder, "com.googlecode.iterm2.window");  // not installed
    EXPECT_TRUE(received.empty());
    // Exactly one line is logged, and nothing is performed.
    EXPECT_EQ(log.count(), 1u);
}

TEST_F(TerminalServiceTest, AServiceNobodyOffersIsLoggedByName) {
    const std::string folder = makeFolder("Work");
    const platform::log::Capture log;
    registry.executeServiceNamed("New Terminal Split at Folder", folder);
    EXPECT_TRUE(received.empty());
    std::vector<std::string> failures;
    // Other log lines may appear; only the failure lines are counted, and exactly one must name
    // the service.
    for (const auto& line : log.lines()) {
        if (line.find("Failed to perform service") != std::string::npos) {
            failures.push_back(line);
        }
    }
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("Failed to perform service: New Terminal Split at Folder"),
              std::string::npos);
}

}  // namespace
}  // namespace menuvia::testing
