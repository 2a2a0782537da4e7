#include "app/entry.h"

#include <memory>

#include "app/app_delegate.h"
#include "app/constants.h"
#include "platform/bundle.h"
#include "platform/defaults.h"
#include "platform/log.h"
#include "platform/termination_signals.h"
#include "platform/ui/application.h"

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
    for (const auto& [key, value] : *entries) {
        if (!group.contains(key)) {
            group.set(key, value);
        }
        if (!standard.contains(key)) {
            standard.set(key, value);
        }
    }
}

int applicationMain(int argc, char** argv) {
    (void)argc;
    (void)argv;
    auto& standard = platform::Defaults::standard();
    setDefaultPreferences(loadDefaultPreferences());
    auto& group = platform::Defaults::suite(kGroupSuite);
    seedDefaults(defaultPreferences(), group, standard);
    standard.synchronize();
    standard.set("willPopupMenu", false);

    auto& application = platform::ui::Application::shared();
    auto delegate = std::make_unique<AppDelegate>();
    AppDelegate::setAppDelegate(delegate.get());
    application.setDelegate(delegate.get());
    platform::handleTerminationSignals([&application] { application.terminate(); });
    const int status = application.run();
    application.setDelegate(nullptr);
    AppDelegate::setAppDelegate(nullptr);
    return status;
}

}  // namespace menuvia
