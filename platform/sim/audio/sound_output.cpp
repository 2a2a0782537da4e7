/*
 * Plays 16-bit PCM sound through the audio output library, falling back to the library's null
 * driver when there is no usable sound card. drivers() loads the library once and notes the
 * default and null driver ids, and chosenDriver() applies the MENUVIA_AUDIO choice each time it is
 * asked. playPcm opens a device under one process-wide mutex, then copies the sound out block by
 * block, scales each block by the current volume and hands it to the library. It then closes the
 * device under the same mutex. Stop and volume are read again before each block, so another thread
 * can change them mid-play.
 */
#include "platform/sim/audio/sound_output.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "platform/sim/audio/audio_libraries.h"

namespace platform::sim {
namespace {

// At 44100 Hz a block of 4096 frames lasts about 93 ms, which bounds how late a stop or volume
// change takes effect.
constexpr std::size_t kFramesPerBlock = 4096;

struct Drivers {
    // Both ids stay -1 when there is no library; every user treats a negative id as no driver.
    int defaultId = -1;
    int nullId = -1;
};

const Drivers& drivers() {
    // The static's initializer runs once per process even under concurrent first calls, so the
    // library's initialize is called only once.
    static Drivers loaded = [] {
        Drivers found;
        const AudioOutputLibrary* library = audioOutputLibrary();
        if (library == nullptr) {
            return found;
        }
        library->initialize();
        found.nullId = library->driverId("null");
        found.defaultId = library->defaultDriverId();
        // The ALSA driver is chosen even on a machine without a sound card, where opening it
        // only fills standard error with complaints; such a machine gets the null output.
        if (found.defaultId >= 0 &&
            std::string_view(library->driverInfo(found.defaultId)->short_name) == "alsa" &&
            !std::filesystem::exists("/dev/snd")) {
            found.defaultId = -1;
        }
        return found;
    }();
    return loaded;
}

bool nullOutputRequested() {
    const char* choice = std::getenv("MENUVIA_AUDIO");
    return choice != nullptr && std::string_view(choice) == "null";
}

int chosenDriver() {
    const auto& known = drivers();
    // The environment is read on every call, but the default id was fixed at first load: a null
    // request, or no default, gives nullId, which may itself be -1.
    return nullOutputRequested() || known.defaultId < 0 ? known.nullId : known.defaultId;
}

// Opening and closing touch the library's shared driver state; playing does not.
std::mutex& deviceMutex() {
    static std::mutex mutex;
    return mutex;
}

ao_device* openDevice(const PcmSound& sound) {
    ao_sample_format format{};
    format.bits = 16;
    format.rate = sound.sampleRate;
    format.channels = sound.channels;
    format.byte_format = AO_FMT_NATIVE;
    // The format is filled in before taking the lock; only driver choice and opening are
    // serialized.
    std::lock_guard lock(deviceMutex());
    int driver = chosenDriver();
    if (driver < 0) {
        return nullptr;
    }
    const AudioOutputLibrary* library = audioOutputLibrary();
    ao_device* device = library->openLive(driver, &format, nullptr);
    // A sound card that is busy or gone must not turn a play into a failure.
    if (device == nullptr && driver != drivers().nullId && drivers().nullId >= 0) {
        device = library->openLive(drivers().nullId, &format, nullptr);
    }
    return device;
}

void closeDevice(ao_device* device) {
    std::lock_guard lock(deviceMutex());
    audioOutputLibrary()->close(device);
}

// The product is truncated toward zero; with volume in [0, 1] it stays in range, e.g. -32768 at
// 0.5 gives -16384.
void scale(std::span<std::int16_t> samples, float volume) {
    for (auto& sample : samples) {
        sample = static_cast<std::int16_t>(static_cast<float>(sample) * volume);
    }
}

}  // namespace

void initializeAudioOutput() {
    // Only forces the one-time driver load.
    drivers();
}

std::string outputDriverName() {
    int driver = chosenDriver();
    // Gives an empty name when not even a null driver exists.
    return driver >= 0 ? audioOutputLibrary()->driverInfo(driver)->short_name : "";
}

bool playPcm(const PcmSound& sound, const PlaybackControl& control) {
    ao_device* device = openDevice(sound);
    if (device == nullptr) {
        return false;
    }
    // Samples are interleaved, so for stereo a block is 4096 × 2 = 8192 samples.
    const std::size_t blockSamples = kFramesPerBlock * static_cast<std::size_t>(sound.channels);
    std::vector<std::int16_t> block;
    for (std::size_t at = 0; at < sound.samples.size() && !control.stop; at += blockSamples) {
        // The last block may be short: 10000 stereo samples go out as 8192, then 1808.
        auto count = std::min(blockSamples, sound.samples.size() - at);
        // Scaling works on this copy, so the caller's sound keeps its samples for later plays.
        block.assign(sound.samples.begin() + static_cast<std::ptrdiff_t>(at),
                     sound.samples.begin() + static_cast<std::ptrdiff_t>(at + count));
        scale(block, std::clamp(control.volume.load(), 0.0F, 1.0F));
        // A zero from play ends the playback early; the device is still closed and the call still
        // reports true, since an output was opened.
        if (audioOutputLibrary()->play(device, reinterpret_cast<char*>(block.data()),
                                       static_cast<uint_32>(count * sizeof(std::int16_t))) == 0) {
            break;
        }
    }
    closeDevice(device);
    return true;
}

}  // namespace platform::sim
