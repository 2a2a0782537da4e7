#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/sim/audio/sound_file.h"
#include "platform/sim/audio/sound_output.h"
#include "platform/sim/audio/sound_play_log.h"
#include "platform/sound.h"

namespace platform {

// The worker thread owns the audio output while it plays; the calling thread only asks for a
// play and never waits for the device.
struct SoundPlayer::Impl {
    Impl(std::string soundName, sim::PcmSound decoded)
        : name(std::move(soundName)), sound(std::move(decoded)) {}

    ~Impl() {
        {
            std::lock_guard lock(mutex);
            quitting = true;
        }
        control.stop = true;
        changed.notify_all();
        if (worker.joinable()) {
            worker.join();
        }
    }

    void startWorker() {
        std::lock_guard lock(mutex);
        if (!worker.joinable()) {
            worker = std::thread([this] { run(); });
        }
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
            sim::playPcm(sound, control);
            lock.lock();
            playing = false;
            changed.notify_all();
        }
    }

    const std::string name;
    const sim::PcmSound sound;
    sim::PlaybackControl control;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    bool requested = false;
    bool playing = false;
    bool quitting = false;
    std::thread worker;
};

std::unique_ptr<SoundPlayer> SoundPlayer::fromFile(const std::filesystem::path& path) {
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
    return std::chrono::duration<double>(static_cast<double>(impl_->sound.frames()) /
                                         impl_->sound.sampleRate);
}

float SoundPlayer::volume() const {
    return impl_->control.volume;
}

void SoundPlayer::setVolume(float volume) {
    impl_->control.volume = std::clamp(volume, 0.0F, 1.0F);
}

bool SoundPlayer::prepareToPlay() {
    impl_->startWorker();
    return true;
}

bool SoundPlayer::play() {
    sim::recordPlay(impl_->name);
    prepareToPlay();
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
