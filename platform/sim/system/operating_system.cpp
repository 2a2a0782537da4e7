// The operating system's version and its global preferences domain.

#include <fmt/format.h>
#include <charconv>

#include "platform/defaults.h"
#include "platform/sim/system/state_keys.h"
#include "platform/sim/system/system_state.h"
#include "platform/system.h"
#include "platform/system_control.h"

namespace platform::system {
namespace {

// One whole number at the front of text, which then loses it.
std::optional<int> takeNumber(std::string_view& text) {
    int number = 0;
    // A value too large for int sets an error, and a leading minus that from_chars accepts for int
    // is rejected by the negative check.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end == text.data() || number < 0) {
        return std::nullopt;
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return number;
}

bool takeDot(std::string_view& text) {
    if (!text.starts_with('.')) {
        return false;
    }
    text.remove_prefix(1);
    return true;
}

}  // namespace

std::string versionText(const OperatingSystemVersion& version) {
    return fmt::format("{}.{}.{}", version.majorVersion, version.minorVersion,
                       version.patchVersion);
}

// Accepts "major.minor" or "major.minor.patch" with nothing after it. For example, "14.2" gives 14
// and 2 with the patch left as a default-constructed version has it, and "14.2.1" sets the patch
// to 1. "14", "14.2." and "14.2.1x" give nothing.
std::optional<OperatingSystemVersion> parseVersion(std::string_view text) {
    OperatingSystemVersion version;
    const auto major = takeNumber(text);
    const auto minor = major && takeDot(text) ? takeNumber(text) : std::nullopt;
    if (!minor) {
        return std::nullopt;
    }
    version.majorVersion = *major;
    version.minorVersion = *minor;
    if (!text.empty()) {
        const auto patch = takeDot(text) ? takeNumber(text) : std::nullopt;
        if (!patch || !text.empty()) {
            return std::nullopt;
        }
        version.patchVersion = *patch;
    }
    return version;
}

OperatingSystemVersion operatingSystemVersion() {
    const auto chosen = sim::system::readState(
        [](const Value& state) { return state[sim::system::kVersionKey].stringValue(); });
    const auto version = chosen ? parseVersion(*chosen) : std::nullopt;
    // A stored version that is absent or does not parse falls back to kPlatformVersion.
    return version.value_or(kPlatformVersion);
}

bool isOperatingSystemAtLeast(const OperatingSystemVersion& version) {
    // Relies on the version type's ordering operator to compare major, minor and patch.
    return operatingSystemVersion() >= version;
}

Defaults& globalDefaults() {
    return Defaults::suite(kGlobalDomain);
}

namespace control {

void setOperatingSystemVersion(std::optional<OperatingSystemVersion> version) {
    sim::system::withState([&](Value& state) {
        // Passing nothing stores an empty value in place of the text, so later reads no longer
        // find a chosen version.
        state.set(sim::system::kVersionKey, version ? Value(versionText(*version)) : Value());
    });
}

}  // namespace control
}  // namespace platform::system
