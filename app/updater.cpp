/*
 * Checks a property-list feed for a newer version and offers its download. check() is the single
 * path: it stamps the last check time, reads the feed with readFeed(), compares versions with
 * isNewerVersion(), then either calls offer() or, for a check the user asked for, reports the
 * result. Automatic checks run check(false) from the main run loop timer that
 * scheduleAutomaticChecks() keeps in timer_. The switch and the skipped version are kept in the
 * standard defaults store.
 */
#include "app/updater.h"

#include <algorithm>
#include <chrono>
#include <sstream>
#include <vector>

#include "platform/bundle.h"
#include "platform/defaults.h"
#include "platform/fs.h"
#include "platform/log.h"
#include "platform/ui/alert.h"
#include "platform/url.h"
#include "platform/value.h"
#include "platform/workspace.h"

namespace menuvia {
namespace {

constexpr platform::Seconds kAutomaticCheckInterval{24.0 * 60 * 60};

// Splits the version on '.' into one number per part: "1.10.2" gives 1, 10, 2, and "2.0b3" gives
// 2, 0, because only leading digits count.
std::vector<long> versionNumbers(const std::string& version) {
    std::vector<long> numbers;
    std::istringstream parts(version);
    std::string part;
    while (std::getline(parts, part, '.')) {
        // Read as the platform reads a number from text: the leading digits, 0 without any.
        numbers.push_back(static_cast<long>(platform::Value(part).integerValue()));
    }
    return numbers;
}

// Replaces the "%@" markers one by one from the left with the values in order. Values beyond the
// markers are ignored, and markers beyond the values stay in the text.
std::string filled(std::string format, const std::vector<std::string>& values) {
    for (const auto& value : values) {
        const auto marker = format.find("%@");
        if (marker == std::string::npos) {
            break;
        }
        format.replace(marker, 2, value);
    }
    return format;
}

std::string feedPath(const std::string& feed) {
    // A "file:" URL is reduced to its path; any other text is taken to be a path already.
    return feed.starts_with("file:") ? platform::Url::parse(feed).path() : feed;
}

void tell(const std::string& message, const std::string& informative) {
    platform::ui::Alert alert;
    alert.setMessageText(message);
    alert.setInformativeText(informative);
    alert.addButton(platform::localizedString("OK"));
    alert.runModal();
}

std::string applicationName() {
    return platform::Bundle::main().displayName();
}

}  // namespace

Updater& Updater::shared() {
    // Built on the first call from the bundle's feed value and never destroyed. A missing value
    // gives an empty feed, which readFeed() logs and rejects.
    static Updater* updater = [] {
        const auto& feed = platform::Bundle::main().infoValue(kFeedInfoKey);
        return new Updater(feed.stringValue().value_or(""));
    }();
    return *updater;
}

Updater::Updater(std::string feed) : feed_(std::move(feed)) {}

Updater::~Updater() {
    // Cancels the timer so that its callback, which holds this, cannot fire after the updater is
    // gone.
    scheduleAutomaticChecks(false);
}

bool Updater::automaticallyChecksForUpdates() const {
    return platform::Defaults::standard().boolean(kAutomaticChecksKey);
}

void Updater::setAutomaticallyChecksForUpdates(bool automatic) {
    platform::Defaults::standard().set(kAutomaticChecksKey, automatic);
    scheduleAutomaticChecks(automatic);
}

void Updater::scheduleAutomaticChecks(bool automatic) {
    // Any earlier timer is cancelled first, so at most one is held, and false simply stops the
    // checks.
    if (timer_) {
        platform::RunLoop::main().cancelTimer(*timer_);
        timer_.reset();
    }
    if (automatic) {
        timer_ = platform::RunLoop::main().scheduleTimer(kAutomaticCheckInterval, true,
                                                         [this] { check(false); });
    }
}

void Updater::checkForUpdates(platform::ui::UiObject* sender) {
    (void)sender;
    check(true);
}

bool Updater::isNewerVersion(const std::string& a, const std::string& b) {
    const auto first = versionNumbers(a);
    const auto second = versionNumbers(b);
    // Missing parts count as 0, so "1.2" and "1.2.0" are equal and neither is newer. Parts compare
    // as numbers, so "1.10" is newer than "1.9".
    for (std::size_t i = 0; i < std::max(first.size(), second.size()); ++i) {
        const long x = i < first.size() ? first[i] : 0;
        const long y = i < second.size() ? second[i] : 0;
        if (x != y) {
            return x > y;
        }
    }
    return false;
}

void Updater::check(bool userInitiated) {
    auto& standard = platform::Defaults::standard();
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // The time is recorded before the feed is read, so a failed read also counts as a check.
    standard.set(kLastCheckTimeKey, platform::Date{std::chrono::duration<double>(now).count()});
    const auto announcement = readFeed();
    if (!announcement) {
        // Automatic checks fail silently; only a check the user asked for shows the error.
        if (userInitiated) {
            tell(platform::localizedString("Update Error!"),
                 platform::localizedString("The update information could not be read."));
        }
        return;
    }
    const std::string running = platform::Bundle::main().shortVersion();
    // A skipped version is honoured only by automatic checks; a check the user asks for offers it
    // again.
    const bool skipped =
        !userInitiated && standard.string(kSkippedVersionKey) == announcement->version;
    if (isNewerVersion(announcement->version, running) && !skipped) {
        offer(*announcement);
    } else if (userInitiated) {
        tell(platform::localizedString("You're up to date!"),
             filled(platform::localizedString("%@ %@ is currently the newest version available."),
                    {applicationName(), running}));
    }
}

std::optional<Updater::Announcement> Updater::readFeed() const {
    if (feed_.empty()) {
        platform::log::info("no update feed is configured");
        return std::nullopt;
    }
    const auto contents = platform::fs::readFile(feedPath(feed_));
    const auto root = contents ? platform::parsePropertyList(*contents) : std::nullopt;
    if (!root) {
        platform::log::warning("cannot read the update feed {}", feed_);
        return std::nullopt;
    }
    // A missing or empty version rejects the feed. A missing downloadURL does not, but it leaves
    // the Download button without effect.
    auto version = (*root)["version"].stringValue();
    if (!version || version->empty()) {
        platform::log::warning("the update feed {} names no version", feed_);
        return std::nullopt;
    }
    return Announcement{*version, (*root)["downloadURL"].stringValue().value_or("")};
}

void Updater::offer(const Announcement& announcement) {
    platform::ui::Alert alert;
    alert.setMessageText(filled(platform::localizedString("A new version of %@ is available!"),
                                {applicationName()}));
    alert.setInformativeText(
        filled(platform::localizedString("%@ %@ is now available—you have %@. Would you like to "
                                         "download it now?"),
               {applicationName(), announcement.version, platform::Bundle::main().shortVersion()}));
    alert.addButton(platform::localizedString("Download"));
    alert.addButton(platform::localizedString("Skip This Version"));
    alert.addButton(platform::localizedString("Remind Me Later"));
    const auto answer = alert.runModal();
    // Remind Me Later, the third button, changes nothing, so the next automatic check offers the
    // same version again.
    if (answer == platform::ui::kAlertFirstButtonReturn && !announcement.downloadURL.empty()) {
        platform::Workspace::shared().openURL(announcement.downloadURL);
    } else if (answer == platform::ui::kAlertSecondButtonReturn) {
        platform::Defaults::standard().set(kSkippedVersionKey, announcement.version);
    }
}

}  // namespace menuvia
