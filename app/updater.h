#pragma once

// The software updater: compares the running version with the one its feed announces and offers
// the download. The feed is a property list ({"version": "1.2.0", "downloadURL": "https://..."})
// named by the Info.plist key "UpdaterFeedURL" (a path or a file URL). Its settings live in the
// standard store under the three keys below (see docs/application-life-cycle.md).

#include <optional>
#include <string>

#include "platform/runloop.h"

namespace platform::ui {
class UiObject;
}

namespace menuvia {

class Updater {
  public:
    static constexpr const char* kAutomaticChecksKey = "UpdaterEnableAutomaticChecks";
    static constexpr const char* kSkippedVersionKey = "UpdaterSkippedVersion";
    static constexpr const char* kLastCheckTimeKey = "UpdaterLastCheckTime";
    static constexpr const char* kFeedInfoKey = "UpdaterFeedURL";

    // The application's updater, with the feed its bundle names.
    static Updater& shared();
    explicit Updater(std::string feed);
    ~Updater();
    Updater(const Updater&) = delete;
    Updater& operator=(const Updater&) = delete;

    const std::string& feed() const { return feed_; }

    // With automatic checks the feed is read once a day; only a new version is announced.
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool automatic);

    // Reads the feed now and tells the user what it found, also when there is nothing new.
    void checkForUpdates(platform::ui::UiObject* sender);

    // Whether version a comes after version b, comparing dot-separated numbers.
    static bool isNewerVersion(const std::string& a, const std::string& b);

  private:
    struct Announcement {
        std::string version;
        std::string downloadURL;
    };
    void check(bool userInitiated);
    std::optional<Announcement> readFeed() const;
    void offer(const Announcement& announcement);
    void scheduleAutomaticChecks(bool automatic);

    std::string feed_;
    std::optional<platform::TimerId> timer_;
};

}  // namespace menuvia
