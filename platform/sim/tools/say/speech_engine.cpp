#include "platform/sim/tools/say/speech_engine.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <vector>

extern char** environ;

namespace platform::sim {
namespace {

constexpr const char* kEngine = "espeak-ng";

std::vector<std::string> engineArguments(const SpeechRequest& request,
                                         const std::filesystem::path& textFile,
                                         const std::filesystem::path& wave) {
    // -b 1: the text is UTF-8.
    std::vector<std::string> arguments{kEngine, "-b", "1", "-w", wave.string()};
    if (!request.voice.empty()) {
        arguments.insert(arguments.end(), {"-v", request.voice});
    }
    if (request.wordsPerMinute > 0) {
        arguments.insert(arguments.end(), {"-s", std::to_string(request.wordsPerMinute)});
    }
    arguments.insert(arguments.end(), {"-f", textFile.string()});
    return arguments;
}

// Runs the engine with its standard output discarded; its complaints stay on standard error.
SpeechResult runEngine(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int spawned = ::posix_spawnp(&child, kEngine, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return {false, fmt::format("cannot run {}: {} (is the espeak-ng package installed?)",
                                   kEngine, std::strerror(spawned))};
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return {false, fmt::format("lost track of {}: {}", kEngine, std::strerror(errno))};
        }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return {false, fmt::format("{} failed (status {})", kEngine, status)};
    }
    return {true, {}};
}

}  // namespace

SpeechResult synthesizeSpeech(const SpeechRequest& request, const std::filesystem::path& wave) {
    auto textFile = wave;
    textFile.replace_extension(".txt");
    {
        std::ofstream out(textFile, std::ios::binary | std::ios::trunc);
        out << request.text;
        if (!out.flush()) {
            return {false, "cannot write the text for the synthesizer to " + textFile.string()};
        }
    }
    auto result = runEngine(engineArguments(request, textFile, wave));
    if (result.succeeded && !std::filesystem::exists(wave)) {
        return {false, fmt::format("{} wrote no sound", kEngine)};
    }
    return result;
}

}  // namespace platform::sim
