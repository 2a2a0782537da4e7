#include "app/entry.h"

#include <memory>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "app/main_interface.h"
#include "platform/bundle.h"
#include "platform/defaults.h"
#include "platform/log.h"
#include "platform/runloop.h"
#include "platform/termination_signals.h"
#include "platform/ui/application.h"
#include "platform/url.h"
#include "platform/workspace.h"
#include "rules/app_group.h"
#include "settings/settings_window.h"

namespace menuvia {
namespace {

platform::Value& storedDefaultPreferences() {
    static platform::Value preferences = platform::Dictionary{};
    return preferences;
}

platform::Value loadDefaultPreferences() {
    const auto path = platform::Bundle::main().pathForResource("DefaultPreferences", "plist");
    if (!path) {
        return platform::Dictionary{};
    }
    auto root = platform::readPropertyListFile(*path);
    if (!root || !root->isDictionary()) {
        return platform::Dictionary{};
    }
    return std::move(*root);
}

// A document the system hands over is open to the program, inside the sandbox too (that one
// file), as when a person opens it with the application on the desktop. One that cannot be
// opened so (missing, a folder) was named in the log and goes no further.
void openDocument(const std::string& path) {
    if (platform::openDocumentToSandbox(path)) {
        platform::ui::Application::shared().openFile(path);
    }
}

// Documents opened with the application while it runs arrive as a message from the desktop.
void observeOpenedDocuments() {
    platform::observeOpenedDocuments(
        [](const std::string& path) { platform::ui::Application::shared().openFile(path); });
}

}  // namespace

const platform::Value& defaultPreferences() {
    return storedDefaultPreferences();
}

void setDefaultPreferences(platform::Value preferences) {
    storedDefaultPreferences() = std::move(preferences);
}

void seedDefaults(const platform::Value& preferences, platform::Defaults& group,
                  platform::Defaults& standard) {
    const auto* entries = preferences.dictionary();
    if (entries == nullptr) {
        return;
    }
    // Each store is seeded on its own, and in one write: a store keeps every value it holds.
    group.addMissing(*entries);
    standard.addMissing(*entries);
}

int applicationMain(const std::vector<std::string>& documents) {
    auto& standard = platform::Defaults::standard();
    setDefaultPreferences(loadDefaultPreferences());
    auto& group = groupStore();
    seedDefaults(defaultPreferences(), group, standard);
    standard.synchronize();
    standard.set("willPopupMenu", false);

    auto& application = platform::ui::Application::shared();
    auto delegate = std::make_unique<AppDelegate>();
    AppDelegate::setAppDelegate(delegate.get());
    application.setDelegate(delegate.get());
    loadMainInterface(*delegate);
    // Loaded before launching finishes: the switches written at launch reach the mirror.
    const auto settings = SettingsWindow::load(*delegate);
    platform::handleTerminationSignals([&application] { application.terminate(); });
    application.finishLaunching();
    observeOpenedDocuments();
    for (const auto& document : documents) {
        // A relative path is taken from the current folder.
        platform::RunLoop::main().post(
            [path = platform::Url::fileUrl(document).path()] { openDocument(path); });
    }
    const int status = application.run();
    application.setDelegate(nullptr);
    AppDelegate::setAppDelegate(nullptr);
    return status;
}

}  // namespace menuvia
