#include "bench/images/app_run.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include "bench/images/command_child.h"
#include "bench/support/application_process.h"
#include "platform/sound.h"
#include "platform/value.h"

namespace menuvia::bench {
namespace {

constexpr auto kLongestCommand = std::chrono::minutes(5);
constexpr auto kPollInterval = std::chrono::microseconds(250);

// The person's answer to the access panel of the first start in a fresh home: the sources'
// folder. Later starts find the grant kept and ask nothing; prompts the script does not expect
// (the reminders that follow the command) are cancelled.
bool writeAnswers(const std::filesystem::path& answers, const std::string& source) {
    const auto folder = std::filesystem::path(source.substr(0, source.find('|'))).parent_path();
    std::ofstream out(answers, std::ios::trunc);
    out << "panel open title \"Allow Access\" -> choose " << folder.string() << "\n";
    return static_cast<bool>(out.flush());
}

bool hasEnded(pid_t child) {
    return ::waitpid(child, nullptr, WNOHANG | WNOWAIT) == child;
}

// The first sound the program plays: the command's closing sound. Only this benchmark and the
// program write to the session's sound log, which is emptied before each start.
std::optional<std::string> waitForClosingSound(pid_t child) {
    const auto log = platform::sounds::playLogFile();
    const auto deadline = std::chrono::steady_clock::now() + kLongestCommand;
    struct stat status {};
    while (std::chrono::steady_clock::now() < deadline) {
        if (::stat(log.c_str(), &status) == 0 && status.st_size > 0) {
            const auto plays = platform::sounds::playsInLogFile();
            if (!plays.empty()) {
                return plays.front().name;
            }
        }
        if (hasEnded(child)) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    return std::nullopt;
}

}  // namespace

AppRun runThroughApplication(const std::string& action, const std::string& source,
                             const std::filesystem::path& plist) {
    AppRun run;
    std::error_code ignored;
    std::filesystem::remove(platform::sounds::playLogFile(), ignored);
    const auto answers = plist.parent_path() / "grant.answers";
    if (!platform::writePropertyListFile(plist, imageRequest(action, source),
                                         platform::PropertyListFormat::Xml) ||
        !writeAnswers(answers, source)) {
        return run;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = startMenuviaPro(plist, answers);
    if (child < 0) {
        return run;
    }
    const auto sound = waitForClosingSound(child);
    run.elapsed = std::chrono::steady_clock::now() - start;
    // Quitting also ends the services program it started; the next start must not meet it.
    ::kill(child, SIGTERM);
    int status = 0;
    struct rusage usage {};
    if (::wait4(child, &status, 0, &usage) == child) {
        run.peakResidentKiB = usage.ru_maxrss;
    }
    run.succeeded = sound == "Volume Mount";
    return run;
}

}  // namespace menuvia::bench
