/*
 * Opens the application bundle at the build's bundle directory, and the service bundle inside its
 * PlugIns folder; either one throws if it is absent. Also loads the application's
 * DefaultPreferences property list once for all tests.
 */
#include "tests/resources/built_bundle.h"

#include <stdexcept>

namespace menuvia::testing {
namespace {

platform::Bundle openBundle(const std::filesystem::path& folder) {
    auto bundle = platform::Bundle::atPath(folder);
    if (!bundle) {
        throw std::runtime_error("the build has no bundle at " + folder.string());
    }
    return *bundle;
}

}  // namespace

platform::Bundle builtApplication() {
    return openBundle(MENUVIA_BUNDLE_DIR);
}

platform::Bundle builtService() {
    return openBundle(std::filesystem::path(MENUVIA_BUNDLE_DIR) /
                      "Contents/PlugIns/MenuviaService.service");
}

const platform::Value& factoryPreferences() {
    // Built on first use and kept for the whole process; a missing or unreadable file gives an
    // empty Value, not an error.
    static const platform::Value preferences = [] {
        const auto path = builtApplication().pathForResource("DefaultPreferences", "plist");
        auto value = path ? platform::readPropertyListFile(*path) : std::nullopt;
        return value ? *value : platform::Value();
    }();
    return preferences;
}

}  // namespace menuvia::testing
