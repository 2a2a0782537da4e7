#pragma once

// Sound players for short sound effects. A player plays on a worker thread of its own, so play()
// returns at once; the thread and the audio output start with the first play. An AIFF file of
// 16-bit samples (the bundle's sounds) is checked from its header when the player is made and
// read on the worker before its first play, so making players costs a start next to nothing;
// any other file is decoded whole when its player is made. Every play is recorded, in
// the process and in the session's sound log, so that a machine without a sound card (where the
// sound goes to a null output) can still be asked which sounds were played, and by tests of
// other processes too.
//
// MENUVIA_AUDIO=null sends every sound to the null output even where a sound card exists.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class SoundPlayer {
  public:
    // nullptr when the file is missing or is not a sound the platform can decode; the failure
    // is not reported. The volume starts at 1.0.
    static std::unique_ptr<SoundPlayer> fromFile(const std::filesystem::path& path);

    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // The file's name without its extension ("Funk" for Funk.aiff); the name plays are logged by.
    const std::string& name() const;
    std::chrono::duration<double> duration() const;

    // From 0.0 (silent) to 1.0 (as recorded); values outside are clamped. Takes effect at once,
    // also on a sound that is playing.
    float volume() const;
    void setVolume(float volume);

    // Kept for callers that ready a player ahead of its first play. Nothing is readied ahead:
    // the output's driver plug-ins would cost every start, and the first play readies it on the
    // worker without delaying the caller. Never blocks.
    bool prepareToPlay();

    // Starts playing from the beginning and returns at once. A play while the sound is still
    // playing lets it go on (no restart, no overlap). Either way the play is recorded.
    bool play();
    bool isPlaying() const;
    // Blocks until the sound has finished playing.
    void waitUntilFinished() const;

    struct Impl;
    explicit SoundPlayer(std::unique_ptr<Impl> impl);

  private:
    std::unique_ptr<Impl> impl_;
};

struct SoundPlay {
    std::string name;
    std::chrono::system_clock::time_point time;
};

namespace sounds {

// The plays of this process since it started or since the session was last reset, in order.
std::vector<SoundPlay> playsInProcess();

// The session's sound log (runtimeRoot()/sounds.log): one line per play by any process.
std::filesystem::path playLogFile();
std::vector<SoundPlay> playsInLogFile();

}  // namespace sounds

}  // namespace platform
