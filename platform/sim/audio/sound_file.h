#pragma once

// Decoded sound: interleaved 16-bit samples, the form the audio output takes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace platform::sim {

struct PcmSound {
    int channels = 0;
    int sampleRate = 0;
    std::vector<std::int16_t> samples;  // frames × channels, interleaved

    std::size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
};

// Any format the sound-file library reads (AIFF, WAV, CAF, FLAC, ...); nullopt when the file
// is missing or not a sound.
std::optional<PcmSound> readSoundFile(const std::filesystem::path& path);

}  // namespace platform::sim

namespace platform::sim {

// Writes the sound atomically (a temporary file beside it, then a rename), as 16-bit PCM in the
// container its extension names: .wav, .caf, .aif/.aiff/.aifc; AIFF for any other extension.
bool writeSoundFile(const std::filesystem::path& path, const PcmSound& sound);

}  // namespace platform::sim
