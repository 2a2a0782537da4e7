#include "tests/platform/audio/sound_fixture.h"

#include <sndfile.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace menuvia::testing {

std::filesystem::path writeTone(const std::filesystem::path& path, int frames, int sampleRate) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        throw std::runtime_error("cannot write " + path.string());
    }
    std::vector<short> samples(static_cast<std::size_t>(frames));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<short>(8000 * std::sin(static_cast<double>(i) * 0.1));
    }
    sf_writef_short(file, samples.data(), frames);
    sf_close(file);
    return path;
}

}  // namespace menuvia::testing
