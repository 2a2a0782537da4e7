/*
 * Tests NSPanels::openNSOpenPanelAtWindow against a scripted user. The panel's options follow the
 * multiple and files arguments. The closure runs only after the panel is confirmed, and only once
 * the main loop drains. A given window makes the panel a sheet of that window. FolderPanelTest's
 * recorder turns the URLs the closure receives into paths and stores them in returned, so an empty
 * optional means the closure never ran.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/panels.h"
#include "platform/runloop.h"
#include "platform/ui/panels.h"
#include "platform/ui/window.h"
#include "platform/url.h"
#include "tests/app/commands/command_fixture.h"

namespace menuvia::testing {
namespace {

namespace ui = platform::ui;

class FolderPanelTest : public CommandTest {
  protected:
    // What the panel's closure received; nothing when it was not called.
    std::optional<std::vector<std::string>> returned;

    NSPanels::ReturnBlock recorder() {
        return [this](const std::vector<platform::Url>& urls) {
            std::vector<std::string> paths;
            paths.reserve(urls.size());
            for (const auto& url : urls) {
                paths.push_back(url.path());
            }
            // Even an empty vector sets the optional, so a confirmation with no items is told
            // apart from no call at all.
            returned = paths;
        };
    }
};

TEST_F(FolderPanelTest, OptionsFollowTheArguments) {
    struct Case {
        bool multiple;
        bool files;
    };
    // All four combinations are tried. In every one, directories stay choosable and the button
    // reads OK.
    const Case cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "multiple " << c.multiple << ", files " << c.files);
        user()
            .expectOpenPanel("Pick one")
            .then([&c](ui::Prompt& prompt) {
                const auto& panel = dynamic_cast<ui::OpenPanel&>(prompt);
                EXPECT_TRUE(panel.canChooseDirectories());
                EXPECT_EQ(panel.canChooseFiles(), c.files);
                EXPECT_EQ(panel.allowsMultipleSelection(), c.multiple);
                EXPECT_EQ(panel.prompt(), "OK");
            })
            .cancel();
        NSPanels::openNSOpenPanelAtWindow(nullptr, "Pick one", c.multiple, c.files, recorder());
        platform::RunLoop::main().drain();
    }
    // Each case was cancelled, so the closure must not have run for any of them.
    EXPECT_FALSE(returned.has_value());
}

TEST_F(FolderPanelTest, OnlyConfirmationCallsTheClosureWithTheChosenItems) {
    const std::string a = makeFolder("A");
    const std::string b = makeFolder("B");
    user().expectOpenPanel().cancel();
    NSPanels::openNSOpenPanelAtWindow(nullptr, "", true, false, recorder());
    platform::RunLoop::main().drain();
    EXPECT_FALSE(returned.has_value());

    // The folders are chosen as b then a, and the closure receives them in that same order, not
    // sorted.
    user().expectOpenPanel().choose({b, a});
    NSPanels::openNSOpenPanelAtWindow(nullptr, "", true, false, recorder());
    EXPECT_FALSE(returned.has_value()) << "the call returns before the panel is answered";
    platform::RunLoop::main().drain();
    EXPECT_EQ(returned, (std::vector<std::string>{b, a}));
}

TEST_F(FolderPanelTest, WithAWindowThePanelIsItsSheet) {
    const std::string folder = makeFolder("A");
    auto window = std::make_shared<ui::Window>();
    // This stays null if the callback never runs, which makes the comparison with window.get()
    // below fail.
    ui::Window* parent = nullptr;
    user()
        .expectOpenPanel()
        .shownAs(ui::Presentation::Sheet)
        .then([&parent](ui::Prompt& prompt) { parent = prompt.sheetParent(); })
        .choose(folder);
    NSPanels::openNSOpenPanelAtWindow(window.get(), "", false, false, recorder());
    platform::RunLoop::main().drain();
    EXPECT_EQ(parent, window.get());
    EXPECT_EQ(returned, std::vector<std::string>{folder});
}

}  // namespace
}  // namespace menuvia::testing
