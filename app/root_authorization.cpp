// Granting "/" once and for all, from the preferences window's switch or from an access panel's
// "Authority Root" button, and revoking every grant.

#include <utility>

#include "app/access/grant_keeper.h"
#include "app/access/grant_keeper_persist.h"
#include "app/action_dictionary.h"
#include "app/app_delegate.h"
#include "platform/bundle.h"
#include "platform/defaults.h"
#include "platform/log.h"
#include "platform/ui/button.h"

namespace menuvia {
namespace {

constexpr const char* kRootAuthorizationMessage =
    "\nPlease click \"Authorization\". no authorization needed in the future.\n";

bool authorizeRoot() {
    auto keeper =
        GrantKeeper::fileAccessWithMessage(platform::localizedString(kRootAuthorizationMessage));
    return keeper->accessFilePath("/", true, [] {});
}

void showRootAuthorized(const std::shared_ptr<platform::ui::Button>& control, bool authorized) {
    if (control) {
        control->setState(authorized ? platform::ui::ControlState::On
                                     : platform::ui::ControlState::Off);
    }
}

}  // namespace

void AppDelegate::authorizeRootButtonClick() {
    if (standardDefaults.dictionary(kCachedBookmarksKey).contains("/")) {
        // The switch has already changed its own state; access already started stays open.
        standardDefaults.remove(kCachedBookmarksKey);
        standardDefaults.synchronize();
        return;
    }
    showRootAuthorized(authorizeRootButton, authorizeRoot());
}

void AppDelegate::holdExecutingActionForRootAuthorization() {
    pendingAction_ = executingAction_;
}

void AppDelegate::authorizeRootButtonClickFromOpenPanel() {
    // Taken whatever the answer: a command is run again at most once, right after the grant.
    auto pending = std::exchange(pendingAction_, std::nullopt);
    const bool authorized = authorizeRoot();
    showRootAuthorized(authorizeRootButton, authorized);
    if (authorized && pending) {
        platform::log::info("running {} again with access to /", describeActionName(*pending));
        executeAction(*pending);
    }
}

}  // namespace menuvia
