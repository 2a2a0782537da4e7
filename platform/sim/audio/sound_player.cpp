#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "platform/session.h"
#include "platform/sim/audio/plain_aiff.h"
#include "platform/sim/audio/sound_file.h"
#include "platform/sim/audio/sound_output.h"
#include "platform/sim/audio/sound_play_log.h"
#include "platform/sound.h"

namespace platform {

// The worker thread owns the audio output while it plays; the calling thread only asks for a
// play and never waits for the device. It starts with the first play, so a program that plays
// nothing starts no thread and loads no output driver.
struct SoundPlayer::Impl {
    Impl(std::string soundName, sim::PcmSound decoded)
        : name(std::move(soundName)),
          sampleRate(decoded.sampleRate),
          frames(decoded.frames()),
          sound(std::move(decoded)) {}

    // A plain AIFF file is read on the worker before its first play.
    Impl(std::string soundName, std::filesystem::path file, const sim::PlainAiff& plain)
        : name(std::move(soundName)),
          sampleRate(plain.sampleRate),
          frames(plain.frames),
          source(std::move(file)),
          layout(plain) {}

    ~Impl();

    void startWorker();

    // Ends the worker, if one runs, and drops a play not yet begun: a later play starts a new
    // worker. Safe from any thread but the worker's own, and more than once.
    void stopWorker() {
        std::thread ending;
        {
            std::lock_guard lock(mutex);
            quitting = true;
            ending = std::move(worker);
        }
        control.stop = true;
        changed.notify_all();
        if (ending.joinable()) {
            ending.join();
        }
        {
            std::lock_guard lock(mutex);
            quitting = false;
            requested = false;
            playing = false;
        }
        control.stop = false;
        changed.notify_all();
    }

    void run() {
        sim::initializeAudioOutput();
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return requested || quitting; });
            if (quitting) {
                return;
            }
            requested = false;
            playing = true;
            lock.unlock();
            if (decoded()) {
                sim::playPcm(*sound, control);
            }
            lock.lock();
            playing = false;
            changed.notify_all();
        }
    }

    // Only the worker calls this; a file that changed since it was looked at plays as silence.
    bool decoded() {
        if (!sound && layout) {
            sound = sim::readPlainAiff(source, *layout);
            layout.reset();
        }
        return sound.has_value();
    }

    const std::string name;
    const int sampleRate;
    const std::size_t frames;
    std::optional<sim::PcmSound> sound;  // the worker's once decoded
    std::filesystem::path source;
    std::optional<sim::PlainAiff> layout;
    sim::PlaybackControl control;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    bool requested = false;
    bool playing = false;
    bool quitting = false;
    std::thread worker;
};

namespace {

// Every player whose worker may run. The workers are ended with the session and before the
// process's exit tears down the audio output's libraries, which one may still be starting.
struct LiveWorkers {
    std::mutex mutex;
    std::set<SoundPlayer::Impl*> players;
};

LiveWorkers& liveWorkers() {
    static auto* const workers = new LiveWorkers;  // outlives every exit handler
    return *workers;
}

void stopEveryWorker() {
    auto& live = liveWorkers();
    const std::lock_guard lock(live.mutex);
    for (auto* player : live.players) {
        player->stopWorker();
    }
}

void enrol(SoundPlayer::Impl* player) {
    static std::once_flag hooks;
    std::call_once(hooks, [] {
        platform::onSessionEnd(stopEveryWorker);
        std::atexit(stopEveryWorker);
    });
    auto& live = liveWorkers();
    const std::lock_guard lock(live.mutex);
    live.players.insert(player);
}

}  // namespace

SoundPlayer::Impl::~Impl() {
    {
        // Once out of the set no one else stops this worker.
        auto& live = liveWorkers();
        const std::lock_guard lock(live.mutex);
        live.players.erase(this);
    }
    stopWorker();
}

void SoundPlayer::Impl::startWorker() {
    enrol(this);
    std::lock_guard lock(mutex);
    // A worker started while another is being stopped would see the stop and end at once, yet
    // stay joinable: no later play would start one again.
    if (!worker.joinable() && !quitting) {
        worker = std::thread([this] { run(); });
    }
}

std::unique_ptr<SoundPlayer> SoundPlayer::fromFile(const std::filesystem::path& path) {
    if (const auto layout = sim::plainAiffLayout(path)) {
        return std::make_unique<SoundPlayer>(
            std::make_unique<Impl>(path.stem().string(), path, *layout));
    }
    auto sound = sim::readSoundFile(path);
    if (!sound) {
        return nullptr;
    }
    return std::make_unique<SoundPlayer>(
        std::make_unique<Impl>(path.stem().string(), std::move(*sound)));
}

SoundPlayer::SoundPlayer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SoundPlayer::~SoundPlayer() = default;

const std::string& SoundPlayer::name() const {
    return impl_->name;
}

std::chrono::duration<double> SoundPlayer::duration() const {
    return std::chrono::duration<double>(static_cast<double>(impl_->frames) / impl_->sampleRate);
}

float SoundPlayer::volume() const {
    return impl_->control.volume;
}

void SoundPlayer::setVolume(float volume) {
    impl_->control.volume = std::clamp(volume, 0.0F, 1.0F);
}

bool SoundPlayer::prepareToPlay() {
    return true;
}

bool SoundPlayer::play() {
    sim::recordPlay(impl_->name);
    impl_->startWorker();
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->playing || impl_->requested) {
            return true;
        }
        impl_->requested = true;
    }
    impl_->changed.notify_all();
    return true;
}

bool SoundPlayer::isPlaying() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->playing || impl_->requested;
}

void SoundPlayer::waitUntilFinished() const {
    std::unique_lock lock(impl_->mutex);
    impl_->changed.wait(lock, [this] { return !impl_->playing && !impl_->requested; });
}

}  // namespace platform
