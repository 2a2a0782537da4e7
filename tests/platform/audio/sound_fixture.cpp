/*
 * Writes a short mono sine tone through writeSoundFile, so that audio tests have a real sound file
 * to open; it throws when the file cannot be written.
 */
#include "tests/platform/audio/sound_fixture.h"

#include <cmath>
#include <stdexcept>

#include "platform/sim/audio/sound_file.h"

namespace menuvia::testing {

std::filesystem::path writeTone(const std::filesystem::path& path, int frames, int sampleRate) {
    platform::sim::PcmSound tone;
    tone.channels = 1;
    tone.sampleRate = sampleRate;
    tone.samples.resize(static_cast<std::size_t>(frames));
    for (std::size_t i = 0; i < tone.samples.size(); ++i) {
        // The amplitude of 8000 keeps every sample well inside int16, and at 0.1 radians a frame
        // the default 2205 frames span about 35 cycles.
        tone.samples[i] = static_cast<std::int16_t>(8000 * std::sin(static_cast<double>(i) * 0.1));
    }
    if (!platform::sim::writeSoundFile(path, tone)) {
        throw std::runtime_error("cannot write " + path.string());
    }
    return path;
}

}  // namespace menuvia::testing
