/*
 * Sets up the process from its arguments and main bundle. initializeProgram stores argv for
 * programArguments, makes the bundle identifier the standard defaults domain when there is one,
 * and enters the sandbox when Info.plist's AppSandbox is true. programArguments is empty until
 * initializeProgram has run.
 */
#include "platform/program.h"

#include <cstdio>
#include <cstdlib>

#include "platform/bundle.h"
#include "platform/defaults.h"
#include "platform/log.h"
#include "platform/sandbox.h"

namespace platform {
namespace {

std::vector<std::string>& arguments() {
    static std::vector<std::string> instance;
    return instance;
}

std::vector<std::string> appGroupsOf(const Bundle& bundle) {
    std::vector<std::string> groups;
    const auto& declared = bundle.infoValue("AppGroups");
    // Entries of AppGroups that are not strings are skipped.
    for (std::size_t i = 0; i < declared.size(); ++i) {
        if (const auto* group = declared.at(i).string()) {
            groups.push_back(*group);
        }
    }
    return groups;
}

}  // namespace

void initializeProgram(int argc, char** argv, std::string_view programName) {
    log::setProgramName(programName);
    auto& stored = arguments();
    // A negative argc is taken as zero, so nothing is copied.
    stored.assign(argv, argv + (argc > 0 ? argc : 0));

    const Bundle bundle = Bundle::main();
    const auto identifier = bundle.bundleIdentifier();
    if (identifier.empty()) {
        // Tools run outside any bundle; their defaults, if any, stay in the default domain.
        log::debug("bundle {} has no identifier; the standard defaults keep their domain",
                   bundle.bundlePath().string());
    } else {
        Defaults::setStandardDomain(identifier);
    }
    if (bundle.infoValue("AppSandbox").boolValue()) {
        // The sandbox gets the identifier even when it is empty.
        enterSandbox(SandboxProfile{identifier, appGroupsOf(bundle)});
    }
}

const std::vector<std::string>& programArguments() {
    return arguments();
}

void exitImmediately(int status) {
    std::fflush(nullptr);
    // std::_Exit runs no atexit handlers or destructors, so the C streams are flushed just before
    // it.
    std::_Exit(status);
}

void writeStandardError(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace platform
