/*
 * Builds in code the preferences window, its three controls and the status item's menu, then hands
 * each to the delegate's fields, where the launch steps find them. Every handler calls back into
 * the delegate through a reference, so the delegate has to outlive the controls and the menu it
 * holds.
 */
#include "app/main_interface.h"

#include <memory>

#include "app/app_delegate.h"
#include "platform/bundle.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/menu.h"
#include "platform/ui/window.h"

namespace menuvia {
namespace {

using platform::ui::Rect;

std::shared_ptr<platform::ui::Button> pushButton(const char* title, Rect frame) {
    return std::make_shared<platform::ui::Button>(frame, platform::localizedString(title));
}

std::shared_ptr<platform::ui::Menu> statusMenu(AppDelegate& delegate) {
    auto menu = std::make_shared<platform::ui::Menu>();
    // Opens the window after the delegate's short delay, together with the tip sheet unless the
    // person asked not to be reminded.
    menu->addItem(platform::localizedString("Preferences…"))
        .setHandler([&delegate](platform::ui::UiObject&) { delegate.openPreferences(); });
    menu->addItem(platform::localizedString("Check for Updates…"))
        .setHandler(
            [&delegate](platform::ui::UiObject& sender) { delegate.checkForUpdate(&sender); });
    menu->addItem(platform::ui::MenuItem::separator());
    menu->addItem(platform::localizedString("Quit Menuvia Pro"))
        .setHandler(
            [](platform::ui::UiObject&) { platform::ui::Application::shared().terminate(); });
    return menu;
}

}  // namespace

void loadMainInterface(AppDelegate& delegate) {
    auto window = std::make_shared<platform::ui::Window>(Rect{{0, 0}, {800, 520}},
                                                         platform::Bundle::main().displayName());
    auto& content = window->contentView();

    // The switch's state is not set here: the delegate's launch step turns it on when the cached
    // bookmarks hold "/".
    auto rootSwitch = platform::ui::Button::checkbox(
        platform::localizedString("Authorize the root directory"), Rect{{20, 20}, {300, 22}});
    rootSwitch->setHandler(
        [&delegate](platform::ui::UiObject&) { delegate.authorizeRootButtonClick(); });
    auto rateButton = pushButton("Rate on the App Store", Rect{{340, 16}, {200, 30}});
    auto updateButton = pushButton("Check for Updates", Rect{{560, 16}, {200, 30}});
    // Hidden until the delegate's launch step shows it, the same step that hides the rating
    // button.
    updateButton->setHidden(true);
    updateButton->setHandler(
        [&delegate](platform::ui::UiObject& sender) { delegate.checkForUpdate(&sender); });
    content.addSubview(rootSwitch);
    content.addSubview(rateButton);
    content.addSubview(updateButton);

    // From here the delegate's fields hold the window and controls, so they stay reachable after
    // this function returns.
    delegate.prefswindow = std::move(window);
    delegate.authorizeRootButton = std::move(rootSwitch);
    delegate.buttonOfRateOnAppStore = std::move(rateButton);
    delegate.buttonOfCheckUpdater = std::move(updateButton);
    delegate.menu = statusMenu(delegate);
}

}  // namespace menuvia
