#include "app/util/formatting.h"

#include <fmt/printf.h>

#include <array>
#include <utility>

#include "platform/bundle.h"
#include "platform/folders.h"

namespace menuvia {
namespace {

constexpr std::array<const char*, 6> kStandardFolders = {"Downloads", "Pictures", "Music",
                                                         "Movies",    "Desktop",  "Documents"};
constexpr const char* kUndefinedFolder = "Undefined";

constexpr int kSecondsPerMinute = 60;
constexpr int kSecondsPerHour = 3600;

platform::Value sizeInfo(std::string displaySize, const char* unit) {
    platform::Value info = platform::Dictionary{};
    info.set("DisplaySize", std::move(displaySize));
    info.set("Unit", unit);
    return info;
}

}  // namespace

std::string localizedFolderName(const std::string& path) {
    const std::string home = platform::folders::home();
    for (const char* folder : kStandardFolders) {
        if (path == home + "/" + folder) {
            return platform::localizedString(folder);
        }
    }
    if (path == kUndefinedFolder) {
        return platform::localizedString(kUndefinedFolder);
    }
    return path;
}

std::string formattedByteSize(double bytes) {
    if (bytes > 1e9) {
        return fmt::sprintf("%.1f GB", bytes / 1e9);
    }
    if (bytes > 1e6) {
        return fmt::sprintf("%.1f MB", bytes / 1e6);
    }
    if (bytes > 1000) {
        return fmt::sprintf("%.1f KB", bytes / 1000);
    }
    if (bytes > 0) {
        return fmt::sprintf("%.f %s", bytes, platform::localizedString("bytes"));
    }
    return platform::localizedString("Zero bytes");
}

std::string formattedDuration(int seconds) {
    const std::string secondsWord = platform::localizedString(" seconds ");
    if (seconds < kSecondsPerMinute) {
        return fmt::sprintf("%d%s", seconds, secondsWord);
    }
    const std::string minutesWord = platform::localizedString(" minutes ");
    if (seconds < kSecondsPerHour) {
        return fmt::sprintf("%d%s%d%s", seconds / kSecondsPerMinute, minutesWord,
                            seconds % kSecondsPerMinute, secondsWord);
    }
    return fmt::sprintf("%d%s%d%s%d%s", seconds / kSecondsPerHour,
                        platform::localizedString(" hours "),
                        seconds % kSecondsPerHour / kSecondsPerMinute, minutesWord,
                        seconds % kSecondsPerMinute, secondsWord);
}

platform::Value diskSizeDisplayInfo(float megabytes) {
    if (megabytes <= 1000) {
        return sizeInfo(fmt::sprintf("%.1f", double{megabytes}), "MB");
    }
    const float gigabytes = megabytes / 1000;
    if (gigabytes > 1000) {
        return sizeInfo(fmt::sprintf("%.2f", double{megabytes / 1000000}), "TB");
    }
    return sizeInfo(fmt::sprintf("%.2f", double{gigabytes}), "GB");
}

}  // namespace menuvia
