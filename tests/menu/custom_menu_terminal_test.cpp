// A person at a terminal drives the context menu: it is printed as a numbered tree and a typed
// choice runs the command.

#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

#include "menu/custom_menu.h"
#include "menu/custom_menu_handler_support.h"
#include "platform/ui/terminal_user_agent.h"
#include "platform/url.h"
#include "rules/rule_lists.h"
#include "tests/menu/menu_fixture.h"

namespace menuvia::testing {
namespace {

class CustomMenuTerminalTest : public MenuTest {
  protected:
    CustomMenuTerminalTest() {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        // The read end stays open: the agent's reading thread may still be in a read at the end.
        writeFd_ = fds[1];
        terminal_ = platform::ui::TerminalUserAgent::create(fds[0], printed_);
        installed_ = std::make_unique<platform::ui::ScopedUserAgent>(terminal_);
    }
    ~CustomMenuTerminalTest() override { ::close(writeFd_); }

    void type(const std::string& text) const {
        ASSERT_EQ(::write(writeFd_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    std::ostringstream printed_;
    int writeFd_ = -1;
    std::shared_ptr<platform::ui::TerminalUserAgent> terminal_;
    std::unique_ptr<platform::ui::ScopedUserAgent> installed_;
};

TEST_F(CustomMenuTerminalTest, TheSelectionMenuIsPrintedAndATypedChoiceRunsIt) {
    makeDelegate();
    setEverySwitch(false);
    setSwitch("enableCopyFilesTo", true);
    folder("Documents");
    publish(kCopyFilesToListKey, {folderRule("~/Documents")});
    publish(kOthersListKey, {othersRule("Copy Path"), othersRule("Delete directly")});
    const std::string photo = file("photo.png");
    std::vector<platform::Value> sent;
    const menu_handlers::ScopedActionReceiver catcher(
        [&sent](const platform::Value& action) { sent.push_back(action); });

    type("1.1\n");
    CustomMenu::createCustomMenu({photo}, false);

    EXPECT_NE(printed_.str().find("1 Copy Files To ...\n"
                                  "        1.1 Documents\n"
                                  "        1.2 Select Folder ...\n"
                                  "    2 Copy Path\n"
                                  "    3 Delete directly\n"),
              std::string::npos)
        << printed_.str();
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0]["Action"], platform::Value("copyFilesTo"));
    EXPECT_EQ(sent[0]["ToPath"], platform::Value("~/Documents"));
}

}  // namespace
}  // namespace menuvia::testing
