/*
 * Synthesizes three sounds as mono float samples at 44.1 kHz and writes each as a 16-bit AIFF file
 * through libsndfile. Each sound is a wave function of time in seconds, sampled once per frame by
 * render. writeSounds writes the sounds in a fixed order and stops at the first failure, so files
 * written before it stay on disk.
 */
#include "resources/generator/sounds.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

namespace menuvia::resources {
namespace {

constexpr int kSampleRate = 44100;

using Samples = std::vector<float>;

double seconds(std::size_t frame) {
    return static_cast<double>(frame) / kSampleRate;
}

Samples render(double duration, const std::function<double(double)>& wave) {
    // The frame count truncates, so 0.45 s gives 19845 frames. Frames are visited in order, and
    // trashCrumple's noise state relies on that.
    Samples samples(static_cast<std::size_t>(duration * kSampleRate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<float>(wave(seconds(i)));
    }
    return samples;
}

double sine(double frequency, double t) {
    return std::sin(2 * std::numbers::pi * frequency * t);
}

// A bell-like note: a quick attack, an exponential decay and a soft overtone.
double bell(double frequency, double start, double t) {
    const double local = t - start;
    if (local < 0) {
        return 0;
    }
    // The note reaches full level after 4 ms. By 0.11 s, when the second chime note starts, the
    // decay has fallen to about 0.37.
    const double attack = std::min(1.0, local / 0.004);
    const double decay = std::exp(-local * 9.0);
    return attack * decay * (0.8 * sine(frequency, local) + 0.2 * sine(2 * frequency, local));
}

// Two rising notes.
Samples successChime() {
    // Each bell peaks at no more than 1, so the sum scaled by 0.45 stays within ±0.9 and never
    // clips.
    return render(0.45, [](double t) { return 0.45 * (bell(880, 0, t) + bell(1318.5, 0.11, t)); });
}

// A short low buzz that drops in pitch.
Samples failureBuzz() {
    return render(0.32, [](double t) {
        // The pitch falls linearly from 196 Hz to 176.8 Hz at the end, 0.32 s.
        const double frequency = 196 - 60 * t;
        const double phase = std::fmod(frequency * t, 1.0);
        const double square = phase < 0.5 ? 1.0 : -1.0;
        const double envelope = std::min(1.0, t / 0.005) * std::exp(-t * 8.0);
        return 0.35 * envelope * (0.6 * square + 0.4 * sine(frequency, t));
    });
}

// Crackling noise bursts that fade out. The noise is a fixed sequence, so every build writes the
// same file.
Samples trashCrumple() {
    // The lambda captures the state by reference, so each frame advances it once, and the same
    // start always gives the same sequence.
    std::uint32_t state = 0x2545F491u;
    double smoothed = 0;
    return render(0.6, [&](double t) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Scales the full 32-bit range to -1..1.
        const double noise = static_cast<double>(state) / 4294967295.0 * 2 - 1;
        smoothed = 0.6 * smoothed + 0.4 * noise;
        // Swings between 0.1 and 1.0 at 23 Hz, which makes the bursts.
        const double bursts = 0.55 + 0.45 * std::sin(2 * std::numbers::pi * 23 * t);
        const double envelope = std::min(1.0, t / 0.02) * std::exp(-t * 5.0);
        return 0.5 * envelope * bursts * smoothed;
    });
}

bool writeAiff(const std::filesystem::path& path, const Samples& samples, std::string& failure) {
    SF_INFO info{};
    info.samplerate = kSampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        failure = path.string() + ": " + sf_strerror(nullptr);
        return false;
    }
    const auto count = static_cast<sf_count_t>(samples.size());
    // libsndfile converts the floats to 16-bit samples, and a short frame count means the write
    // failed.
    const bool complete = sf_writef_float(file, samples.data(), count) == count;
    if (!complete) {
        failure = path.string() + ": " + sf_strerror(file);
    }
    return sf_close(file) == 0 && complete;
}

}  // namespace

bool writeSounds(const std::filesystem::path& folder, std::string& failure) {
    return writeAiff(folder / "Volume Mount.aiff", successChime(), failure) &&
           writeAiff(folder / "Funk.aiff", failureBuzz(), failure) &&
           writeAiff(folder / "empty trash.aiff", trashCrumple(), failure);
}

}  // namespace menuvia::resources
