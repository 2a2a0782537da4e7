#pragma once

// The sound file and audio output libraries, loaded when a sound is first read, written or
// played rather than by the loader at start: they bring in every codec they know (FLAC, Vorbis,
// Opus, MP3) and the output library its driver plug-ins, which a start that plays nothing would
// pay for. Either accessor gives null when its library cannot be loaded.

#include <ao/ao.h>
#include <sndfile.h>

namespace platform::sim {

struct SoundFileLibrary {
    SNDFILE* (*open)(const char* path, int mode, SF_INFO* info) = nullptr;
    int (*close)(SNDFILE* file) = nullptr;
    int (*error)(SNDFILE* file) = nullptr;
    sf_count_t (*readFramesShort)(SNDFILE* file, short* frames, sf_count_t count) = nullptr;
    sf_count_t (*writeFramesShort)(SNDFILE* file, const short* frames, sf_count_t count) = nullptr;
    void (*writeSync)(SNDFILE* file) = nullptr;
};

struct AudioOutputLibrary {
    void (*initialize)() = nullptr;
    int (*driverId)(const char* shortName) = nullptr;
    int (*defaultDriverId)() = nullptr;
    ao_info* (*driverInfo)(int driverId) = nullptr;
    ao_device* (*openLive)(int driverId, ao_sample_format* format, ao_option* options) = nullptr;
    int (*play)(ao_device* device, char* samples, uint_32 bytes) = nullptr;
    int (*close)(ao_device* device) = nullptr;
};

// Both are loaded once, safely from any thread.
const SoundFileLibrary* soundFileLibrary();
const AudioOutputLibrary* audioOutputLibrary();

}  // namespace platform::sim
