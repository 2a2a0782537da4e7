// The access panel: an open panel that starts at the requested item (or its nearest existing
// ancestor), lets the user choose only that item or a folder above it, and explains in its
// accessory view why access is asked for, with a button that grants "/" once and for all.

#include <future>

#include "app/access/grant_keeper.h"
#include "app/access/grant_keeper_panel_delegate.h"
#include "app/app_delegate.h"
#include "platform/bundle.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "platform/runloop.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/panels.h"
#include "platform/ui/text_field.h"

namespace menuvia {
namespace {

using platform::ui::Rect;

// The most recently opened access panel, through which "Authority Root" cancels it.
struct PanelReference {
    std::shared_ptr<platform::ui::OpenPanel> panel;
    std::shared_ptr<GrantKeeperOpenSavePanelDelegate> delegate;
};

PanelReference& currentPanel() {
    static PanelReference reference;
    return reference;
}

constexpr platform::Seconds kRootAuthorizationDelay{0.1};

// The requested path when something exists there, else its nearest existing ancestor.
std::string startFolder(const platform::Url& requested) {
    std::string path = requested.path();
    while (path.size() >= 2 && !platform::fs::exists(path)) {
        path = platform::path::deletingLastComponent(path);
    }
    return path;
}

std::shared_ptr<platform::ui::TextField> messageLabel(const std::string& message) {
    // A label: neither editable nor selectable, without bezel or background.
    auto label = platform::ui::TextField::label(message, Rect{{120, 0}, {100, 100}});
    label->setFont(
        platform::ui::Font::system(platform::ui::Font::systemFontSize(label->controlSize())));
    label->setFrameOrigin({120, 0});
    label->setFrameSize(label->cellSizeForBounds(Rect{{120, 0}, {600, 100}}));
    return label;
}

std::shared_ptr<platform::ui::Button> authorityRootButton(GrantKeeper& keeper) {
    auto button = std::make_shared<platform::ui::Button>(
        Rect{{10, 12}, {100, 22}}, platform::localizedString("Authority Root"));
    button->setButtonType(platform::ui::ButtonType::PushOnPushOff);
    button->setState(platform::ui::ControlState::On);
    button->setBezelStyle(platform::ui::BezelStyle::Rounded);
    button->setBordered(true);
    button->setTarget(&keeper);
    button->setAction(std::string(GrantKeeper::kAuthorityRootAction));
    return button;
}

std::shared_ptr<platform::ui::View> accessoryView(GrantKeeper& keeper, const std::string& start) {
    auto view = std::make_shared<platform::ui::View>(Rect{{0, 0}, {650, 70}});
    view->addSubview(messageLabel(keeper.message));
    // Asking for "/" itself needs no shortcut to "/".
    if (start != "/") {
        view->addSubview(authorityRootButton(keeper));
    }
    return view;
}

template <typename Work>
auto onMainThread(Work work) -> decltype(work()) {
    auto& loop = platform::RunLoop::main();
    if (loop.isCurrentThreadMain()) {
        return work();
    }
    std::packaged_task<decltype(work())()> task(std::move(work));
    auto result = task.get_future();
    loop.post([&task] { task(); });
    return result.get();
}

}  // namespace

std::optional<platform::Url> GrantKeeper::askPermissionForURL(const platform::Url& url) {
    auto delegate = std::make_shared<GrantKeeperOpenSavePanelDelegate>(url);
    const std::string start = startFolder(url);
    return onMainThread([this, &url, &delegate, &start]() -> std::optional<platform::Url> {
        auto panel = std::make_shared<platform::ui::OpenPanel>();
        currentPanel() = {panel, delegate};
        panel->setCanCreateDirectories(false);
        panel->setCanChooseFiles(true);
        panel->setCanChooseDirectories(true);
        panel->setAllowsMultipleSelection(false);
        panel->setPrompt(prompt);
        panel->setTitle(title);
        // The panel opens at the item, yet a person should not have to guess what to choose.
        panel->setMessage("Choose " + url.path() + " (or a folder above it) to allow access");
        panel->setShowsHiddenFiles(false);
        panel->setExtensionHidden(false);
        panel->setDirectory(start);
        panel->setDelegate(delegate.get());
        panel->setAccessoryView(accessoryView(*this, start));
        panel->setAccessoryViewDisclosed(true);
        platform::ui::Application::shared().activate(true);
        if (panel->runModal() != platform::ui::kModalResponseOK) {
            return std::nullopt;
        }
        const auto chosen = panel->url();
        if (!chosen) {
            return std::nullopt;
        }
        return platform::Url::fileUrl(*chosen);
    });
}

void GrantKeeper::authorityRootDirectoryButtonClick() {
    auto& reference = currentPanel();
    if (reference.panel) {
        reference.panel->cancel();
    }
    reference = {};
    // The command that raised the panel ends as cancelled; it is run again once "/" is granted.
    auto& delegate = AppDelegate::appDelegate();
    delegate.holdExecutingActionForRootAuthorization();
    platform::RunLoop::main().postAfter(
        kRootAuthorizationDelay, [&delegate] { delegate.authorizeRootButtonClickFromOpenPanel(); });
}

}  // namespace menuvia
