#pragma once

// The services program belongs to the application that carries it in its plug-ins folder and
// launches it. That application tells it to exit as it quits; when it dies without saying so, the
// watch notices that no instance of it runs any more and ends the program, so no orphan is left.
// The same holds when the session bus goes away: nothing could tell the program to exit then.

#include <functional>
#include <optional>
#include <string>

#include "platform/runloop.h"

namespace menuvia::service {

// The bundle identifier of the application whose plug-ins folder holds this program's bundle;
// nothing when the program does not lie inside one.
std::optional<std::string> hostApplicationIdentifier();

class HostWatch {
  public:
    // Looks every interval. Once an instance of the host has been seen, onGone runs when none
    // has run for grace, long enough for the host's relaunch of itself after sleep. Until one
    // has been seen (a program started for a Services request alone), the watch waits. An empty
    // identifier watches no application. onGone also runs once the session bus, connected when
    // the watch started, is lost.
    HostWatch(std::string hostIdentifier, platform::Seconds interval, platform::Seconds grace,
              std::function<void()> onGone);
    ~HostWatch();
    HostWatch(const HostWatch&) = delete;
    HostWatch& operator=(const HostWatch&) = delete;

    void start();

  private:
    void look();
    void end(const std::string& why);

    std::string hostIdentifier_;
    platform::Seconds interval_;
    platform::Seconds grace_;
    std::function<void()> onGone_;
    std::optional<platform::TimerId> timer_;
    bool seen_ = false;
    bool onBus_ = false;
    platform::Seconds absentFor_{0};
};

}  // namespace menuvia::service
