#pragma once

// The benchmark's end-to-end side: the real MenuviaPro started as a process with an action
// property-list file, as a person or the system hands a command over, and timed until the command
// has finished (its closing sound, which comes after the last output file is in place).

#include <chrono>
#include <filesystem>
#include <string>

namespace menuvia::bench {

struct AppRun {
    bool succeeded = false;
    std::chrono::duration<double> elapsed{};  // from exec to the closing sound
    long peakResidentKiB = 0;
};

// Writes the action dictionary for ACTION on SOURCE ("a|b|c" for several) to PLIST, starts
// MenuviaPro on it in the session the environment names, waits for the closing sound, then ends
// the program and waits for it. The command succeeded when the sound is the success sound.
AppRun runThroughApplication(const std::string& action, const std::string& source,
                             const std::filesystem::path& plist);

}  // namespace menuvia::bench
