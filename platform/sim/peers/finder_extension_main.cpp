// Finder-extension stand-in: hands MenuviaPro an action dictionary the way the extension does.
//
//   finder-extension post   [--set KEY=TEXT]... [--number KEY=N]... [--from FILE]
//   finder-extension leave  [...] [--only-launch]
//   finder-extension launch [...] [--only-launch] [--application BUNDLE]
//
// Each mode first stores the dictionary under "DicOfActionFromExtension" in the app-group suite.
// post then announces it with "tellMenuviaProToDoFromExtension"; leave keeps it for the next
// launch; launch also starts MenuviaPro (the installed one, or the bundle given). --only-launch
// adds "OnlyLaunchMenuviaFromExtension", asking for the start alone.

#include <CLI/CLI.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/defaults.h"
#include "platform/log.h"
#include "platform/notify.h"
#include "platform/program.h"
#include "platform/sim/core/version_flag.h"
#include "platform/workspace.h"

namespace {

constexpr const char* kGroupSuite = "Q7RX2MZP9K.group.cn.orvane.Menuvia";
constexpr const char* kGroupObject = "cn.orvane.Menuvia.group";
constexpr const char* kActionKey = "DicOfActionFromExtension";
constexpr const char* kApplicationIdentifier = "cn.orvane.MenuviaPro";

struct Request {
    std::string mode = "post";
    std::vector<std::string> texts;
    std::vector<std::string> numbers;
    std::string baseFile;
    bool onlyLaunch = false;
    std::string application;
};

// "KEY=VALUE" split at its first "="; false when there is none.
bool splitAssignment(const std::string& assignment, std::string& key, std::string& value) {
    const auto equals = assignment.find('=');
    if (equals == std::string::npos || equals == 0) {
        return false;
    }
    key = assignment.substr(0, equals);
    value = assignment.substr(equals + 1);
    return true;
}

bool buildAction(const Request& request, platform::Value& action) {
    action = platform::Dictionary{};
    if (!request.baseFile.empty()) {
        auto base = platform::readPropertyListFile(request.baseFile);
        if (!base) {
            return false;
        }
        action = std::move(*base);
    }
    std::string key;
    std::string value;
    for (const auto& text : request.texts) {
        if (!splitAssignment(text, key, value)) {
            return false;
        }
        action.set(key, value);
    }
    for (const auto& number : request.numbers) {
        if (!splitAssignment(number, key, value)) {
            return false;
        }
        action.set(key, static_cast<long long>(std::stoll(value)));
    }
    if (request.onlyLaunch) {
        action.set("OnlyLaunchMenuviaFromExtension", true);
    }
    return true;
}

// Without --application the installed MenuviaPro is launched; a session where none is installed
// (a fresh home, a build never copied into Applications) would only get "cannot launch".
bool canLaunch(const Request& request) {
    if (request.mode != "launch" || !request.application.empty() ||
        !platform::Workspace::shared()
             .applicationPathsForBundleIdentifier(kApplicationIdentifier)
             .empty()) {
        return true;
    }
    platform::log::error(
        "MenuviaPro is not installed in this session's Applications folders: pass "
        "--application BUNDLE, the path of MenuviaPro.app (build/release/MenuviaPro.app in a "
        "build tree)");
    return false;
}

bool launchApplication(const std::string& bundle) {
    auto& workspace = platform::Workspace::shared();
    if (bundle.empty()) {
        return workspace.launchApplicationWithBundleIdentifier(kApplicationIdentifier);
    }
    return workspace.launchApplicationAtPath(bundle).has_value();
}

}  // namespace

int main(int argc, char** argv) {
    platform::initializeProgram(argc, argv, "finder-extension");
    Request request;
    CLI::App app{"Hands MenuviaPro an action dictionary as the Finder extension does."};
    platform::sim::addVersionFlag(app, "finder-extension");
    app.add_option("mode", request.mode, "post, leave or launch")
        ->check(CLI::IsMember({"post", "leave", "launch"}));
    app.add_option("--set", request.texts, "a text value, KEY=TEXT");
    app.add_option("--number", request.numbers, "a number value, KEY=N");
    app.add_option("--from", request.baseFile, "a property list holding the dictionary");
    app.add_flag("--only-launch", request.onlyLaunch, "ask for the start alone");
    app.add_option("--application", request.application, "the bundle to launch");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error);
    }
    if (!canLaunch(request)) {
        return 1;
    }
    platform::Value action;
    try {
        if (!buildAction(request, action)) {
            platform::log::error("the dictionary could not be made from the arguments");
            return 2;
        }
    } catch (const std::exception& error) {
        platform::log::error("a number is not one: {}", error.what());
        return 2;
    }
    platform::Defaults::suite(kGroupSuite).set(kActionKey, action);
    if (request.mode == "post") {
        platform::DistributedNotificationCenter::shared().post(
            "tellMenuviaProToDoFromExtension", kGroupObject, {}, platform::DeliverImmediately);
    } else if (request.mode == "launch" && !launchApplication(request.application)) {
        platform::log::error("cannot launch MenuviaPro");
        return 1;
    }
    return 0;
}
