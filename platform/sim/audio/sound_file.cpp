#include "platform/sim/audio/sound_file.h"

#include <sndfile.h>

#include <memory>

namespace platform::sim {
namespace {

struct SoundFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

constexpr sf_count_t kFramesPerRead = 16384;

}  // namespace

std::optional<PcmSound> readSoundFile(const std::filesystem::path& path) {
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SoundFileCloser> file(sf_open(path.c_str(), SFM_READ, &info));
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
        sf_count_t frames = sf_readf_short(file.get(), block.data(), kFramesPerRead);
        if (frames <= 0) {
            break;
        }
        sound.samples.insert(sound.samples.end(), block.begin(),
                             block.begin() + frames * info.channels);
    }
    if (sf_error(file.get()) != SF_ERR_NO_ERROR) {
        return std::nullopt;
    }
    return sound;
}

}  // namespace platform::sim
