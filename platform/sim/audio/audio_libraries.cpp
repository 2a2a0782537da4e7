/*
 * Opens the sound-file and audio-output shared libraries by soname with dlopen and fills each
 * table of function pointers with dlsym. The rest of the audio code then calls them only through
 * soundFileLibrary() and audioOutputLibrary(). Each accessor loads its library on its first call
 * and keeps the result, a table or nothing, in a function-local static.
 */
#include "platform/sim/audio/audio_libraries.h"

#include <dlfcn.h>

#include <optional>

namespace platform::sim {
namespace {

// Resolves one entry point; false leaves the whole library unusable.
template <typename Function>
bool resolve(void* library, const char* name, Function*& entry) {
    entry = reinterpret_cast<Function*>(::dlsym(library, name));
    return entry != nullptr;
}

// Kept open for the life of the process: threads may still be inside it at exit.
void* openLibrary(const char* soname) {
    // RTLD_NOW binds every symbol while loading, so a broken library fails here rather than on a
    // later call. RTLD_LOCAL keeps its symbols out of the process's global namespace.
    return ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
}

std::optional<SoundFileLibrary> loadSoundFileLibrary() {
    void* library = openLibrary("libsndfile.so.1");
    SoundFileLibrary entries;
    // Resolution stops at the first missing entry point and the partly filled table is discarded;
    // the opened handle stays open either way.
    if (library == nullptr || !resolve(library, "sf_open", entries.open) ||
        !resolve(library, "sf_close", entries.close) ||
        !resolve(library, "sf_error", entries.error) ||
        !resolve(library, "sf_readf_short", entries.readFramesShort) ||
        !resolve(library, "sf_writef_short", entries.writeFramesShort) ||
        !resolve(library, "sf_write_sync", entries.writeSync)) {
        return std::nullopt;
    }
    return entries;
}

std::optional<AudioOutputLibrary> loadAudioOutputLibrary() {
    void* library = openLibrary("libao.so.4");
    AudioOutputLibrary entries;
    if (library == nullptr || !resolve(library, "ao_initialize", entries.initialize) ||
        !resolve(library, "ao_driver_id", entries.driverId) ||
        !resolve(library, "ao_default_driver_id", entries.defaultDriverId) ||
        !resolve(library, "ao_driver_info", entries.driverInfo) ||
        !resolve(library, "ao_open_live", entries.openLive) ||
        !resolve(library, "ao_play", entries.play) ||
        !resolve(library, "ao_close", entries.close)) {
        return std::nullopt;
    }
    return entries;
}

}  // namespace

const SoundFileLibrary* soundFileLibrary() {
    // A failed load is kept as well, so later calls return null without calling dlopen again.
    static const std::optional<SoundFileLibrary> loaded = loadSoundFileLibrary();
    return loaded ? &*loaded : nullptr;
}

const AudioOutputLibrary* audioOutputLibrary() {
    static const std::optional<AudioOutputLibrary> loaded = loadAudioOutputLibrary();
    return loaded ? &*loaded : nullptr;
}

}  // namespace platform::sim
