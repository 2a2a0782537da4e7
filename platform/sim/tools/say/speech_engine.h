#pragma once

// The speech synthesizer behind the say stand-in: the espeak-ng program, started with an
// argument vector and given the text in a file, so no text is ever taken for an option or is
// too long for the command line.

#include <filesystem>
#include <string>

namespace platform::sim {

struct SpeechRequest {
    std::string text;
    std::string voice;       // the synthesizer's voice name; empty for its default
    int wordsPerMinute = 0;  // 0 for the synthesizer's default
};

struct SpeechResult {
    bool succeeded = false;
    std::string error;  // why not, for the user
};

// Synthesizes the text into a WAV file.
SpeechResult synthesizeSpeech(const SpeechRequest& request, const std::filesystem::path& wave);

}  // namespace platform::sim
