#pragma once

// The handlers called as a chosen menu item calls them, with the pop-up state set as a pop-up
// would leave it, and the dictionaries they hand the application caught on their way.

#include <memory>
#include <string>
#include <vector>

#include "menu/custom_menu.h"
#include "menu/custom_menu_handler_support.h"
#include "platform/defaults.h"
#include "platform/ui/menu.h"
#include "platform/value.h"
#include "tests/app/commands/command_fixture.h"

namespace menuvia::testing {

using Handler = void (*)(platform::ui::UiObject&);

class HandlerTest : public CommandTest {
  protected:
    HandlerTest() {
        CustomMenu::selectedPaths = {};
        CustomMenu::selectedFilesUrl.clear();
        CustomMenu::menuMouseLocation = {};
        CustomMenu::targetedPath.clear();
        CustomMenu::copyFilesToMenuList = {};
    }

    // The state of a pop-up over these paths.
    void popUpOver(const std::vector<std::string>& paths) {
        CustomMenu::selectedPaths = paths;
        CustomMenu::selectedFilesUrl = fileUrlList(paths, true);
    }

    // Chooses an item with the tag that calls the handler; the actions it sent.
    std::vector<platform::Value> choose(Handler handler, std::int64_t tag = 0) {
        sent_.clear();
        platform::ui::MenuItem item("item");
        item.setTag(tag);
        handler(item);
        return sent_;
    }

    static platform::Defaults& group() { return app_group(); }
    static void publish(const std::string& key, platform::Array records) {
        app_group().set(key, platform::Value(std::move(records)));
    }

    std::vector<platform::Value> sent_;
    // Installed by tests that catch the dictionaries instead of running the commands.
    std::unique_ptr<menu_handlers::ScopedActionReceiver> catcher_;
    void catchActions() {
        catcher_ = std::make_unique<menu_handlers::ScopedActionReceiver>(
            [this](const platform::Value& action) { sent_.push_back(action); });
    }

  private:
    static platform::Defaults& app_group() { return menu_handlers::groupDefaults(); }
};

}  // namespace menuvia::testing
