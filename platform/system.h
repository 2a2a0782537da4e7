#pragma once

// The system around the programs: the operating system's version, the global preferences
// domain, the program's Finder extension and the system's own icon files.
//
// The simulated system keeps its settings in the session (platform/system_control.h changes
// them, as a person at the machine would), so every process of the session sees the same.

#include <compare>
#include <optional>
#include <string>
#include <string_view>

#include "platform/value.h"

namespace platform {

class Defaults;

namespace system {

struct OperatingSystemVersion {
    int majorVersion = 0;
    int minorVersion = 0;
    int patchVersion = 0;
    // clang-tidy 14 takes the literal 0 a defaulted <=> is compared with for a null pointer.
    // NOLINTNEXTLINE(modernize-use-nullptr)
    friend auto operator<=>(const OperatingSystemVersion&, const OperatingSystemVersion&) = default;
};

// The version the platform reports: kPlatformVersion unless the session says otherwise.
inline constexpr OperatingSystemVersion kPlatformVersion{14, 0, 0};
OperatingSystemVersion operatingSystemVersion();
bool isOperatingSystemAtLeast(const OperatingSystemVersion& version);
// "14.0.0"
std::string versionText(const OperatingSystemVersion& version);
// Two or three whole numbers joined by dots ("10.15", "14.0.1"); nothing for other text.
std::optional<OperatingSystemVersion> parseVersion(std::string_view text);

// The global domain (kGlobalDomain): the settings that apply to every program, which the
// standard store also answers for keys it lacks.
Defaults& globalDefaults();

// The program's Finder extension: whether the person has enabled it in the system settings
// (off until they do), and the system settings page where they manage it. Showing the page is
// recorded in the session.
bool isFinderExtensionEnabled();
void showFinderExtensionManagementInterface();

// The system's folder icons and other icon files, by file name ("DesktopFolderIcon.icns").
// The full path of the file in the system's icon folder; empty for a name that is no plain file
// name (a separator, "." or "..").
std::string systemIconPath(std::string_view fileName);
// The file's bytes when it is a well-formed icon file holding at least one image; nothing when
// it is missing, unreadable or no icon file.
std::optional<Data> systemIcon(std::string_view fileName);

}  // namespace system
}  // namespace platform
