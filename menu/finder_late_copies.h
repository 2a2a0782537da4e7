#pragma once

// Finder's copies that come after the selection capture has given up. The capture's keys cannot
// be taken back: a slow Finder still copies what they asked for, over the clipboard the person
// got back.

#include <chrono>
#include <vector>

#include "platform/pasteboard.h"

namespace menuvia {

// The pasteboard is watched this often, at most this many times (about 3 s).
inline constexpr std::chrono::milliseconds kLateAnswerPollInterval{5};
inline constexpr int kLateAnswerPollCount = 600;

// Replaces each late copy of Finder's (the items of Command-C, the paths of Command-Option-C) by
// the person's contents again, until the paths, the last key's answer, have come, or Finder is
// taken never to answer. Anything else put on the pasteboard meanwhile is the person's newer
// copy, and is what Finder's late copies give way to from then on. A copy is only ever replaced
// as it was looked at. Blocks the calling thread while it watches.
void keepLateAnswersOffTheClipboard(std::vector<platform::Pasteboard::Item> personsContents);

}  // namespace menuvia
