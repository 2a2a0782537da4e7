/*
 * Finds the bundle identifier of the application whose plug-ins folder holds this program, then
 * watches on the main run loop for that application's instances to disappear. start records
 * whether the session bus is connected, looks once at once, and schedules a repeating timer that
 * calls look each interval. look counts absence only after an instance has been seen, and end
 * cancels the timer before calling onGone. The destructor cancels any timer still pending, since
 * its callback captures this.
 */
#include "service/host_watch.h"

#include <utility>

#include "platform/bundle.h"
#include "platform/log.h"
#include "platform/notify.h"
#include "platform/path.h"
#include "platform/workspace.h"

namespace menuvia::service {

std::optional<std::string> hostApplicationIdentifier() {
    // <Host>.app/Contents/PlugIns/<Program>.service
    const std::string plugIns =
        platform::path::deletingLastComponent(platform::Bundle::main().bundlePath().string());
    const std::string contents = platform::path::deletingLastComponent(plugIns);
    // Each step up must land on the expected folder name; a bundle started from anywhere else has
    // no host.
    if (platform::path::lastComponent(plugIns) != "PlugIns" ||
        platform::path::lastComponent(contents) != "Contents") {
        return std::nullopt;
    }
    const auto host = platform::Bundle::atPath(platform::path::deletingLastComponent(contents));
    if (!host || host->bundleIdentifier().empty()) {
        return std::nullopt;
    }
    return host->bundleIdentifier();
}

HostWatch::HostWatch(std::string hostIdentifier, platform::Seconds interval,
                     platform::Seconds grace, std::function<void()> onGone)
    : hostIdentifier_(std::move(hostIdentifier)),
      interval_(interval),
      grace_(grace),
      onGone_(std::move(onGone)) {}

HostWatch::~HostWatch() {
    if (timer_) {
        platform::RunLoop::main().cancelTimer(*timer_);
    }
}

void HostWatch::start() {
    onBus_ = platform::DistributedNotificationCenter::shared().connectedToBus();
    look();
    timer_ = platform::RunLoop::main().scheduleTimer(interval_, true, [this] { look(); });
}

void HostWatch::look() {
    if (onBus_ && !platform::DistributedNotificationCenter::shared().connectedToBus()) {
        end("the session bus is gone");
        return;
    }
    if (hostIdentifier_.empty() ||
        !platform::Workspace::shared().runningApplications(hostIdentifier_).empty()) {
        // An empty identifier lands here too but leaves seen_ false, so the absence count never
        // starts.
        seen_ = !hostIdentifier_.empty();
        absentFor_ = platform::Seconds(0);
        return;
    }
    if (!seen_) {
        return;
    }
    // Absence is counted in look intervals, not wall time: with 0.5-second intervals and a
    // 3-second grace, the sixth missed look in a row ends the watch.
    absentFor_ += interval_;
    if (absentFor_ >= grace_) {
        end(hostIdentifier_ + " no longer runs");
    }
}

void HostWatch::end(const std::string& why) {
    platform::log::info("{}", why);
    // Cancelling first keeps the repeating timer from calling look again after onGone.
    if (timer_) {
        platform::RunLoop::main().cancelTimer(*timer_);
        timer_.reset();
    }
    onGone_();
}

}  // namespace menuvia::service
