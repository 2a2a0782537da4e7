// say: speaks text aloud, or writes the speech to a sound file.
//
//   say [-v VOICE] [-r WORDS_PER_MINUTE] [-o FILE] [-f FILE | [--] TEXT...]
//
// Without TEXT or -f the text is read from standard input ("-f -" does the same). Text after
// "--" is never taken for an option.

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <cstdlib>
#include <fstream>

#include <iostream>
#include <iterator>
#include <system_error>

#include "platform/log.h"
#include "platform/sim/audio/record_log.h"
#include "platform/sim/audio/sound_file.h"
#include "platform/sim/audio/sound_output.h"
#include "platform/sim/core/version_flag.h"
#include "platform/sim/tools/say/say_log.h"
#include "platform/sim/tools/say/speech_engine.h"

namespace {

// The parsed command line: request carries voice and rate, words the positional text, inputFile -f
// and outputFile -o; speak fills request.text later from readText.
struct Options {
    platform::sim::SpeechRequest request;
    std::vector<std::string> words;
    std::string inputFile;
    std::string outputFile;
};

// A private scratch folder for the synthesizer's files, removed with everything in it.
class ScratchFolder {
  public:
    // mkdtemp replaces the six X's in place and creates the folder for the owner only; on failure
    // path_ stays empty, which speak checks before using it.
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "menuvia-say-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    // Removal errors are ignored through the error_code overload so the destructor cannot throw;
    // remove_all also takes the wave and text files the synthesizer left there.
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path_.empty()) {
            std::filesystem::remove_all(path_, ignored);
        }
    }
    // Copying is deleted so that only one object ever removes the folder.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Positional words come first: "say hello world" yields "hello world", joined by single spaces.
// The result is nullopt only when a named input file cannot be opened; standard input is read to
// its end, even when it is empty.
std::optional<std::string> readText(const Options& options) {
    if (!options.words.empty()) {
        return fmt::format("{}", fmt::join(options.words, " "));
    }
    if (options.inputFile.empty() || options.inputFile == "-") {
        return std::string(std::istreambuf_iterator<char>(std::cin), {});
    }
    // Binary mode keeps the bytes as they are, line endings included.
    std::ifstream in(options.inputFile, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Hands the synthesized speech to the sound card (or the null output) or to the output file.
bool deliver(const std::filesystem::path& wave, const Options& options) {
    // The WAV is decoded before either branch, so an unreadable file fails both writing and
    // playing.
    auto sound = platform::sim::readSoundFile(wave);
    if (!sound) {
        fmt::print(stderr, "say: the synthesizer's sound cannot be read\n");
        return false;
    }
    // -o replaces playback: the sound goes only to the file and nothing is played.
    if (!options.outputFile.empty()) {
        if (!platform::sim::writeSoundFile(options.outputFile, *sound)) {
            fmt::print(stderr, "say: cannot write {}\n", options.outputFile);
            return false;
        }
        return true;
    }
    platform::sim::PlaybackControl control;
    if (!platform::sim::playPcm(*sound, control)) {
        fmt::print(stderr, "say: no audio output can be opened\n");
        return false;
    }
    return true;
}

int speak(const Options& options) {
    auto text = readText(options);
    if (!text) {
        fmt::print(stderr, "say: cannot read {}\n", options.inputFile);
        return 1;
    }
    // The folder lives until speak returns, so the wave stays readable through deliver and is
    // removed afterwards, on every return path.
    ScratchFolder scratch;
    if (scratch.path().empty()) {
        fmt::print(stderr, "say: cannot create a temporary folder\n");
        return 1;
    }
    // Options arrive by const reference, so the request is copied before its text is set.
    auto request = options.request;
    request.text = *text;
    const auto wave = scratch.path() / "speech.wav";
    auto result = platform::sim::synthesizeSpeech(request, wave);
    if (!result.succeeded) {
        fmt::print(stderr, "say: {}\n", result.error);
        return 1;
    }
    if (!deliver(wave, options)) {
        return 1;
    }
    // The record is written only after the speech was delivered, and failing to write it only
    // warns, so the exit status stays 0.
    if (!platform::sim::appendRecord(platform::sim::spokenTextLogFile(),
                                     platform::sim::recordNow(*text))) {
        platform::log::warning("cannot note the spoken text in {}",
                               platform::sim::spokenTextLogFile().string());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    platform::log::setProgramName("say");
    CLI::App app{"Speaks text aloud, or writes the speech to a sound file.", "say"};
    platform::sim::addVersionFlag(app, "say");
    Options options;
    app.add_option("-v,--voice", options.request.voice, "Voice of the speech synthesizer");
    app.add_option("-r,--rate", options.request.wordsPerMinute, "Speaking rate in words per minute")
        ->check(CLI::Range(1, 1000));
    app.add_option("-o,--output-file", options.outputFile,
                   "Write the speech to this sound file (.aiff, .wav, .caf) instead of playing it");
    auto* input = app.add_option("-f,--input-file", options.inputFile,
                                 "Read the text from this file (- for standard input)");
    // -f and positional text together are an error; with neither, readText reads standard input.
    app.add_option("text", options.words, "The text to speak")->excludes(input);
    CLI11_PARSE(app, argc, argv);
    return speak(options);
}
