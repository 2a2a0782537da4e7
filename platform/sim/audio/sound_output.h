#pragma once

// The session's audio output. Sound goes to the sound card through the audio library's default
// driver, or to its null driver where there is no sound card (or MENUVIA_AUDIO=null), so that
// playing never fails for lack of hardware.

#include <atomic>
#include <string>

#include "platform/sim/audio/sound_file.h"

namespace platform::sim {

struct PlaybackControl {
    std::atomic<float> volume{1.0F};  // read again for every block
    std::atomic<bool> stop{false};
};

// Loads the audio drivers. Idempotent and safe from any thread; playPcm calls it too.
void initializeAudioOutput();

// The short name of the driver the next playback would use ("null", "alsa", "pulse", ...).
std::string outputDriverName();

// Plays the whole sound and returns when it has been handed to the output (or stop was set).
// False when no output could be opened, not even the null one.
bool playPcm(const PcmSound& sound, const PlaybackControl& control);

}  // namespace platform::sim
