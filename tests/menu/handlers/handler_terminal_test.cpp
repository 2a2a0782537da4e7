// The terminal items while the terminal runs: its folder service, a window or a tab as the
// settings say, answered by a provider in this process that declares the services as the
// terminal applications do.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/pasteboard.h"
#include "platform/services.h"
#include "tests/menu/handlers/handler_fixture.h"
#include "tests/support/service_applications.h"

namespace menuvia::testing {
namespace {

namespace services = platform::services;

// Runs the terminal items over one folder while both terminals' services are answered inside this
// process. Each service call is logged in received_, so the test can check which service was
// reached, in which order and with which path.
class HandlerTerminalTest : public HandlerTest {
  protected:
    void SetUp() override {
        catchActions();
        // The folder name holds single quotes, and the expected lines carry the whole path, so the
        // path must reach the service unchanged, quotes and all.
        folder_ = makeFolder("Project 'one'");
        popUpOver({folder_});
        CustomMenu::targetedPath = folder_;
        publish("arrOfOthers",
                {platform::Dictionary{{"Action", "Open in Terminal"}, {"enable", "1"}},
                 platform::Dictionary{{"Action", "Open in iTerm2"}, {"enable", "1"}}});
        provide("Terminal", "com.apple.Terminal", "TerminalServices",
                {{"New Terminal Tab at Folder", "tab"}, {"New Terminal at Folder", "window"}});
        provide("iTerm", "com.googlecode.iterm2", "iTermServices",
                {{"New iTerm2 Tab Here", "tab"}, {"New iTerm2 Window Here", "window"}});
    }

    // Declares the application's services under its identifier and port, then registers a provider
    // on the same port. Its handler for each declared message appends "name message text" to
    // received_, for example "Terminal window " followed by the folder path.
    void provide(const std::string& name, const std::string& identifier, const std::string& port,
                 const std::vector<DeclaredService>& declared) {
        installServiceApplication(name, identifier, port, declared);
        auto provider = std::make_shared<services::ServicesProvider>();
        for (const auto& each : declared) {
            // Copied so that each handler keeps its own message after the loop moves on.
            const std::string message = each.message;
            provider->addHandler(message, [this, name, message](platform::Pasteboard& board,
                                                                const std::string&, std::string&) {
                std::string line = name;
                // A pasteboard with no string gives an empty text, so the line then ends in a
                // space.
                line.append(" ").append(message).append(" ").append(board.string().value_or(""));
                received_.push_back(std::move(line));
            });
        }
        services::registerServicesProvider(provider, port);
    }

    std::string folder_;
    std::vector<std::string> received_;
};

TEST_F(HandlerTerminalTest, ARunningTerminalOpensTheFolderInAWindowOrATabAsSwitched) {
    platform::desktop::addSimulatedApplication("com.apple.Terminal", "Terminal");
    platform::desktop::addSimulatedApplication("com.googlecode.iterm2", "iTerm2");
    // With the switch on, both items go to the window services; with it off, they go to the tab
    // services. That gives the four expected lines in this order: both windows, then both tabs.
    for (const bool window : {true, false}) {
        group().set("enableOpenInTerminalWithWindow", window ? "1" : "0");
        group().set("enableOpenIniTerm2WithWindow", window ? 1 : 0);
        choose(&CustomMenu::openDirectoryInDefaultTerminal, 0);
        choose(&CustomMenu::openSelectedDirectoryInDefaultiTerm2, 1);
    }
    EXPECT_TRUE(sent_.empty()) << "no open-in action while the terminal runs";
    EXPECT_EQ(received_,
              (std::vector<std::string>{"Terminal window " + folder_, "iTerm window " + folder_,
                                        "Terminal tab " + folder_, "iTerm tab " + folder_}));
}

}  // namespace
}  // namespace menuvia::testing
