// A second process for the distributed-notification tests. It speaks one line per event on
// standard output:
//   ready <pid>                               observers are in place
//   got|<name>|<object>|<user info>           an observed notification, on the main loop
//   connected=<0|1>                           (offline mode)
//
//   notify_peer observe NAME|* OBJECT|*      prints what matches until "org.menuvia.test.stop"
//   notify_peer reply NAME REPLY              answers every NAME with REPLY (same object and
//                                             user information) until "org.menuvia.test.stop"
//   notify_peer post NAME OBJECT [KEY=VALUE...]  posts once and exits at once
//   notify_peer offline NAME                  posts NAME to itself and reports how it arrived

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/notify.h"
#include "platform/runloop.h"

namespace {

using platform::DistributedNotificationCenter;
using platform::Notification;
using platform::RunLoop;
using platform::Seconds;

constexpr const char* kStopName = "org.menuvia.test.stop";
// A peer left behind by a failed test ends by itself.
constexpr Seconds kLifetime{60};

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::optional<std::string> filter(const std::string& argument) {
    if (argument == "*") {
        return std::nullopt;
    }
    return argument;
}

void sayReceived(const Notification& notification) {
    say("got|" + notification.name + "|" + notification.object + "|" +
        notification.userInfo.describe());
}

int runUntilStopped() {
    auto& center = DistributedNotificationCenter::shared();
    center.addObserver(kStopName, std::nullopt,
                       [](const Notification&) { RunLoop::main().stop(); });
    bool expired = false;
    RunLoop::main().postAfter(kLifetime, [&] {
        expired = true;
        RunLoop::main().stop();
    });
    say("ready " + std::to_string(::getpid()));
    RunLoop::main().run();
    return expired ? 2 : 0;
}

int observe(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        return 64;
    }
    DistributedNotificationCenter::shared().addObserver(filter(args[0]), filter(args[1]),
                                                        sayReceived);
    return runUntilStopped();
}

int reply(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        return 64;
    }
    auto& center = DistributedNotificationCenter::shared();
    center.addObserver(args[0], std::nullopt, [&center, answer = args[1]](const Notification& n) {
        center.post(answer, n.object, n.userInfo);
    });
    return runUntilStopped();
}

int post(const std::vector<std::string>& args) {
    if (args.size() < 2) {
        return 64;
    }
    platform::Value userInfo;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const auto equals = args[i].find('=');
        if (equals == std::string::npos) {
            return 64;
        }
        userInfo.set(args[i].substr(0, equals), args[i].substr(equals + 1));
    }
    DistributedNotificationCenter::shared().post(args[0], args[1], userInfo,
                                                 platform::DeliverImmediately);
    return 0;
}

int offline(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        return 64;
    }
    auto& center = DistributedNotificationCenter::shared();
    bool received = false;
    center.addObserver(args[0], std::nullopt, [&](const Notification& n) {
        received = true;
        sayReceived(n);
    });
    say(std::string("connected=") + (center.connectedToBus() ? "1" : "0"));
    center.post(args[0], "offline");
    center.post(args[0], "offline again");
    RunLoop::main().runUntil([&] { return received; }, Seconds(10));
    RunLoop::main().runOnce(Seconds(0.1));
    return received ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    platform::log::setProgramName("notify_peer");
    const std::vector<std::string> all(argv + 1, argv + argc);
    if (all.empty()) {
        return 64;
    }
    const std::string& mode = all.front();
    const std::vector<std::string> args(all.begin() + 1, all.end());
    if (mode == "observe") {
        return observe(args);
    }
    if (mode == "reply") {
        return reply(args);
    }
    if (mode == "post") {
        return post(args);
    }
    if (mode == "offline") {
        return offline(args);
    }
    return 64;
}
