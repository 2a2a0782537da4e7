/*
 * Decodes any sound the sound-file library opens into interleaved 16-bit samples, reading in
 * blocks of 16384 frames until the library returns no more. A unique_ptr owns the file handle, and
 * its deleter closes it through the same library table, so each return path closes it.
 */
#include "platform/sim/audio/sound_file.h"

#include <memory>

#include "platform/sim/audio/audio_libraries.h"

namespace platform::sim {
namespace {

struct SoundFileCloser {
    const SoundFileLibrary* library;
    void operator()(SNDFILE* file) const { library->close(file); }
};

constexpr sf_count_t kFramesPerRead = 16384;

}  // namespace

std::optional<PcmSound> readSoundFile(const std::filesystem::path& path) {
    const SoundFileLibrary* library = soundFileLibrary();
    if (library == nullptr) {
        return std::nullopt;
    }
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SoundFileCloser> file(library->open(path.c_str(), SFM_READ, &info),
                                                   SoundFileCloser{library});
    // Non-positive channel counts or rates are refused before the block is sized from them.
    if (file == nullptr || info.channels <= 0 || info.samplerate <= 0) {
        return std::nullopt;
    }
    PcmSound sound;
    sound.channels = info.channels;
    sound.sampleRate = info.samplerate;
    // Grown by what is actually decoded rather than sized from the header's frame count, which
    // a damaged file may overstate.
    std::vector<std::int16_t> block(static_cast<std::size_t>(kFramesPerRead) *
                                    static_cast<std::size_t>(info.channels));
    for (;;) {
        sf_count_t frames = library->readFramesShort(file.get(), block.data(), kFramesPerRead);
        if (frames <= 0) {
            break;
        }
        // Only the frames actually returned are copied: a last read of 100 stereo frames copies
        // 200 samples.
        sound.samples.insert(sound.samples.end(), block.begin(),
                             block.begin() + frames * info.channels);
    }
    // A read that stopped on an error rather than at the end discards everything decoded so far.
    if (library->error(file.get()) != SF_ERR_NO_ERROR) {
        return std::nullopt;
    }
    return sound;
}

}  // namespace platform::sim
