#pragma once

// What the tests of the commands that drive Finder look at: the keys and clicks that reached the
// session, the general pasteboard, Accessibility trust, and the time on the manual clock.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/input.h"

namespace menuvia::testing {

void trustAccessibility(bool trusted);

// A key event posted to the session, reduced to what Finder reads of it.
struct PostedKey {
    platform::EventType type = platform::EventType::Null;
    std::uint16_t keyCode = 0;
    std::uint64_t shortcut = 0;  // the modifier bits that make a shortcut
    bool toSession = true;
    friend bool operator==(const PostedKey&, const PostedKey&) = default;
};
std::vector<PostedKey> postedKeys();
// Finder's paste: V down and up with Command (copy) or Command-Option (move).
std::vector<PostedKey> findersPaste(bool isCopy);

std::vector<platform::desktop::PostedEvent> postedMouseEvents();

// The file URLs of the paths, as the commands put them on the pasteboard.
std::vector<std::string> fileUrlsOf(const std::vector<std::string>& paths);
std::vector<std::string> generalPasteboardFileUrls();

// How often the Accessibility page of the privacy settings was opened.
std::size_t accessibilitySettingsOpenings();

// Moves the manual clock to a time and runs what became due.
void runUntil(double seconds);
double now();

}  // namespace menuvia::testing
