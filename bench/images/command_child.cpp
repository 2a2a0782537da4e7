/*
 * Builds the action dictionary for an image command and runs that command inside this process, in
 * the sandbox. runImageCommand first keeps a security-scoped bookmark for the first source's
 * folder, and only then enters the sandbox. It then times executeAction on the dictionary from
 * imageRequest, prints that time after kCommandSecondsTag, and judges success by the sounds
 * played.
 */
#include "bench/images/command_child.h"

#include <chrono>
#include <cstdio>
#include <string_view>

#include "app/access/grant_keeper_persist.h"
#include "app/app_delegate.h"
#include "platform/bookmark.h"
#include "platform/bundle.h"
#include "platform/path.h"
#include "platform/sandbox.h"
#include "platform/sound.h"
#include "platform/url.h"
#include "rules/app_group.h"

namespace menuvia::bench {
namespace {

bool storeGrant(const std::string& folder) {
    const auto url = platform::Url::fileUrl(folder);
    auto data = platform::createBookmarkData(url, {.securityScope = true});
    // A folder that cannot be bookmarked stops the command before it runs, and the child exits
    // with 1.
    if (!data) {
        std::fprintf(stderr, "no grant for %s: %s\n", folder.c_str(), data.error().message.c_str());
        return false;
    }
    GrantKeeperPersist().setBookmarkData(*data, url);
    return true;
}

}  // namespace

platform::Value imageRequest(const std::string& action, const std::string& sources) {
    platform::Value request;
    request.set("Action", action);
    // Actions starting with "imageTo" pass the raw source string as "File". All others get file
    // URLs joined by '|' under "SelectedFilesUrl".
    if (action.starts_with("imageTo")) {
        request.set("File", sources);
        return request;
    }
    std::string list;
    std::string_view rest = sources;
    while (!rest.empty()) {
        // For "a.png|b.png" this yields fileUrl("a.png")|fileUrl("b.png"). A find result of npos
        // makes substr take the rest and empties rest, ending the loop.
        const auto bar = rest.find('|');
        list += (list.empty() ? "" : "|") +
                platform::Url::fileUrl(std::string(rest.substr(0, bar))).string();
        rest = bar == std::string_view::npos ? "" : rest.substr(bar + 1);
    }
    request.set("SelectedFilesUrl", list);
    return request;
}

int runImageCommand(const std::string& action, const std::string& source) {
    // The services program and the first-launch work play no part in a command's cost.
    AppDelegate delegate;
    AppDelegate::setAppDelegate(&delegate);
    // Only the folder of the text before the first '|' is granted.
    const auto first = source.substr(0, source.find('|'));
    if (!storeGrant(platform::path::deletingLastComponent(first))) {
        return 1;
    }
    platform::enterSandbox({platform::Bundle::main().bundleIdentifier(), {kGroupSuite}});
    const auto start = std::chrono::steady_clock::now();
    delegate.executeAction(imageRequest(action, source));
    // The command alone, without the process's start and end, for the in-process figure.
    std::printf("%s %.6f\n", kCommandSecondsTag,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    const auto plays = platform::sounds::playsInProcess();
    // Success means the last sound this process played is "Volume Mount". If no sound was played,
    // the command counts as failed.
    const bool succeeded = !plays.empty() && plays.back().name == "Volume Mount";
    // This clears the static delegate pointer before the local delegate is destroyed.
    AppDelegate::setAppDelegate(nullptr);
    return succeeded ? 0 : 1;
}

}  // namespace menuvia::bench
