/*
 * Turns folders, byte counts, durations and disk sizes into display texts, using fixed decimal
 * thresholds and localized words.
 */
#include "app/util/formatting.h"

#include <array>
#include <charconv>
#include <string>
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

// The number with that many digits after the point, rounded as printf's "%.Nf" rounds.
std::string withDecimals(double value, int decimals) {
    std::array<char, 64> digits{};
    const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                            std::chars_format::fixed, decimals);
    // The conversion fails only when the text would not fit in the buffer, and the result is then
    // "0".
    if (error != std::errc{}) {
        return "0";
    }
    return {digits.data(), end};
}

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
        // Only exact matches count: a trailing slash or a subfolder leaves the path unchanged.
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
    // The thresholds are strict: 1000 bytes gives "1000 bytes", 1500 gives "1.5 KB", and exactly
    // 1e6 gives "1000.0 KB". Zero, negative and NaN counts all reach "Zero bytes".
    if (bytes > 1e9) {
        return withDecimals(bytes / 1e9, 1) + " GB";
    }
    if (bytes > 1e6) {
        return withDecimals(bytes / 1e6, 1) + " MB";
    }
    if (bytes > 1000) {
        return withDecimals(bytes / 1000, 1) + " KB";
    }
    if (bytes > 0) {
        return withDecimals(bytes, 0) + " " + platform::localizedString("bytes");
    }
    return platform::localizedString("Zero bytes");
}

std::string formattedDuration(int seconds) {
    const std::string secondsWord = platform::localizedString(" seconds ");
    // Negative counts land here too, as "-5 seconds ".
    if (seconds < kSecondsPerMinute) {
        return std::to_string(seconds) + secondsWord;
    }
    const std::string minutesWord = platform::localizedString(" minutes ");
    if (seconds < kSecondsPerHour) {
        return std::to_string(seconds / kSecondsPerMinute) + minutesWord +
               std::to_string(seconds % kSecondsPerMinute) + secondsWord;
    }
    // For 3725 seconds: 3725 / 3600 is 1 hour, 3725 % 3600 / 60 is 2 minutes and 3725 % 60 is 5
    // seconds, giving "1 hours 2 minutes 5 seconds ".
    return std::to_string(seconds / kSecondsPerHour) + platform::localizedString(" hours ") +
           std::to_string(seconds % kSecondsPerHour / kSecondsPerMinute) + minutesWord +
           std::to_string(seconds % kSecondsPerMinute) + secondsWord;
}

platform::Value diskSizeDisplayInfo(float megabytes) {
    // Exactly 1000 MB stays "1000.0 MB"; 1500 MB becomes "1.50 GB".
    if (megabytes <= 1000) {
        return sizeInfo(withDecimals(double{megabytes}, 1), "MB");
    }
    const float gigabytes = megabytes / 1000;
    // Above 1000 GB the unit is TB, computed in float: 2500000 MB gives "2.50 TB".
    if (gigabytes > 1000) {
        return sizeInfo(withDecimals(double{megabytes / 1000000}, 2), "TB");
    }
    return sizeInfo(withDecimals(double{gigabytes}, 2), "GB");
}

}  // namespace menuvia
