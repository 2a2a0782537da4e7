#pragma once

// The one sound layout the bundle ships (AIFF, 16-bit samples, a COMM chunk then the sample
// data and nothing else), read without the sound-file library. A start then learns from a few
// header bytes whether its sounds can be played, and playing them never loads the library and
// the codecs it brings in. Anything outside that exact layout is left to the library.

#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/sim/audio/sound_file.h"

namespace platform::sim {

struct PlainAiff {
    int channels = 0;
    int sampleRate = 0;
    std::uint32_t frames = 0;
    std::uint64_t samplesOffset = 0;  // where the big-endian samples begin in the file
};

// The file's layout when it is a regular file in exactly that form, with every size agreeing
// with the file's length; nullopt otherwise (missing, unreadable, another format, a variant
// such as AIFF-C or 8-bit samples, extra chunks, sizes that disagree).
std::optional<PlainAiff> plainAiffLayout(const std::filesystem::path& path);

// The samples of a file plainAiffLayout accepted; nullopt when it no longer reads as it did.
std::optional<PcmSound> readPlainAiff(const std::filesystem::path& path, const PlainAiff& layout);

}  // namespace platform::sim
