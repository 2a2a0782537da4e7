/*
 * Turns a SpeechRequest into a WAV file by running espeak-ng. The text is first written beside the
 * wave under a .txt extension, the engine is found through PATH, and it runs with its output
 * captured. Each failure becomes a SpeechResult with a message for the user, and a run that
 * succeeds but leaves no wave counts as a failure too.
 */
#include "platform/sim/tools/say/speech_engine.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/task.h"

namespace platform::sim {
namespace {

constexpr std::string_view kEngine = "espeak-ng";

// Looked up the way a shell would, so the engine can live wherever the system installed it.
std::optional<std::filesystem::path> findInSearchPath(std::string_view program) {
    const char* variable = std::getenv("PATH");
    // Without PATH the search falls back to /usr/bin and /bin.
    std::string_view folders = variable != nullptr ? variable : "/usr/bin:/bin";
    while (true) {
        auto end = folders.find(':');
        auto folder = folders.substr(0, end);
        // An empty entry, as in "a::b" or a trailing colon, stands for the current folder, as in a
        // shell.
        auto candidate = std::filesystem::path(folder.empty() ? "." : folder) / program;
        std::error_code error;
        // The error_code overload keeps an unreadable folder from throwing; the file must also be
        // executable by this process.
        if (std::filesystem::is_regular_file(candidate, error) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        // With "/usr/bin:/bin" the first pass checks /usr/bin, the rest becomes "/bin", and the
        // second pass ends the loop because find returns npos.
        folders.remove_prefix(end + 1);
    }
}

std::vector<std::string> engineArguments(const SpeechRequest& request,
                                         const std::filesystem::path& textFile,
                                         const std::filesystem::path& wave) {
    // -b 1: the text is UTF-8.
    std::vector<std::string> arguments{"-b", "1", "-w", wave.string()};
    // Voice and rate are added only when set, so an empty voice and a rate of 0 leave the engine's
    // defaults.
    if (!request.voice.empty()) {
        arguments.insert(arguments.end(), {"-v", request.voice});
    }
    if (request.wordsPerMinute > 0) {
        arguments.insert(arguments.end(), {"-s", std::to_string(request.wordsPerMinute)});
    }
    arguments.insert(arguments.end(), {"-f", textFile.string()});
    return arguments;
}

SpeechResult runEngine(const std::vector<std::string>& arguments) {
    auto engine = findInSearchPath(kEngine);
    if (!engine) {
        return {false, fmt::format("{} is not installed (install the espeak-ng package)", kEngine)};
    }
    TaskOptions options;
    options.captureOutput = true;
    // Output is captured so that a failure can quote the engine's standard error.
    auto result = runTask(engine->string(), arguments, options);
    if (!result.launched) {
        return {false, fmt::format("cannot run {}: {}", kEngine, result.launchError)};
    }
    if (!result.succeeded()) {
        return {false, fmt::format("{} failed: {}", kEngine, result.standardError)};
    }
    return {true, {}};
}

}  // namespace

SpeechResult synthesizeSpeech(const SpeechRequest& request, const std::filesystem::path& wave) {
    auto textFile = wave;
    // For scratch/speech.wav this gives scratch/speech.txt, in the same folder the scratch object
    // later removes.
    textFile.replace_extension(".txt");
    {
        std::ofstream out(textFile, std::ios::binary | std::ios::trunc);
        out << request.text;
        // The inner scope closes the stream before the engine reads the file.
        if (!out.flush()) {
            return {false, "cannot write the text for the synthesizer to " + textFile.string()};
        }
    }
    auto result = runEngine(engineArguments(request, textFile, wave));
    // A successful exit status alone does not prove the wave exists, so its presence is checked
    // too.
    if (result.succeeded && !std::filesystem::exists(wave)) {
        return {false, fmt::format("{} wrote no sound", kEngine)};
    }
    return result;
}

}  // namespace platform::sim
