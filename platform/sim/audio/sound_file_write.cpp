/*
 * Writes a PcmSound in three steps. It creates an empty hidden file with a unique name in the
 * target's folder. The sound-file library writes 16-bit PCM into it, in the container chosen from
 * the target's extension. Only when all of that succeeded is the file renamed over the target. On
 * any failure the temporary file is removed and the target is left as it was.
 */
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <string>
#include <system_error>

#include "platform/sim/audio/audio_libraries.h"
#include "platform/sim/audio/sound_file.h"

namespace platform::sim {
namespace {

int containerFor(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    // Case-insensitive: "song.WAV" gets WAV. Any extension other than .wav or .caf, including
    // none, gets AIFF.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".wav") {
        return SF_FORMAT_WAV;
    }
    if (extension == ".caf") {
        return SF_FORMAT_CAF;
    }
    return SF_FORMAT_AIFF;
}

bool writeFrames(const std::filesystem::path& path, int container, const PcmSound& sound) {
    const SoundFileLibrary* library = soundFileLibrary();
    if (library == nullptr) {
        return false;
    }
    SF_INFO info{};
    info.samplerate = sound.sampleRate;
    info.channels = sound.channels;
    info.format = container | SF_FORMAT_PCM_16;
    SNDFILE* file = library->open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        return false;
    }
    auto frames = static_cast<sf_count_t>(sound.frames());
    // sound.frames() drops a trailing partial frame when the sample count is not a multiple of the
    // channel count.
    bool written = library->writeFramesShort(file, sound.samples.data(), frames) == frames;
    // On disk before the rename makes it visible, so a crash never leaves a truncated sound.
    library->writeSync(file);
    return library->close(file) == 0 && written;
}

// A new file beside the target, created with the permissions a new file normally gets.
std::filesystem::path createTemporaryBeside(const std::filesystem::path& path) {
    auto folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    static std::atomic<unsigned> counter{0};
    // The name is "." + file name + process id + a per-process counter, so writers in different
    // processes or threads choose different names. O_EXCL refuses an existing file, and the umask
    // narrows mode 0666. The descriptor is closed at once because the library reopens the file by
    // path.
    auto temporary = folder / ("." + path.filename().string() + "." + std::to_string(::getpid()) +
                               "." + std::to_string(counter++));
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return {};
    }
    ::close(fd);
    return temporary;
}

}  // namespace

bool writeSoundFile(const std::filesystem::path& path, const PcmSound& sound) {
    if (sound.channels <= 0 || sound.sampleRate <= 0) {
        return false;
    }
    auto temporary = createTemporaryBeside(path);
    if (temporary.empty()) {
        return false;
    }
    std::error_code error;
    if (writeFrames(temporary, containerFor(path), sound)) {
        // rename replaces the target in one step, so a reader sees either the old sound or the
        // complete new one.
        std::filesystem::rename(temporary, path, error);
        if (!error) {
            return true;
        }
    }
    // Reached when writing or renaming failed; error is reused, and a failure to remove the file
    // is ignored.
    std::filesystem::remove(temporary, error);
    return false;
}

}  // namespace platform::sim
