// The claim of a services program on its session: an advisory lock on a file under the session's
// runtime folder, taken without waiting and never released, so the kernel ends it with the
// process, also when the process is killed.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/locations.h"
#include "platform/log.h"
#include "platform/services.h"

namespace platform::services {
namespace {

// Any name becomes one file name inside the claims folder.
std::string fileNameFor(const std::string& name) {
    std::string file;
    for (const char c : name) {
        const bool plain =
            std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-' || c == '_';
        file += plain ? c : '_';
    }
    return file.empty() || file.front() == '.' ? "_" + file : file;
}

}  // namespace

bool claimSoleProvider(const std::string& name) {
    const auto folder = locations::runtimeRoot() / "services";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const auto path = folder / (fileNameFor(name) + ".lock");
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        // Without a claims folder the program cannot tell; it runs rather than offer nothing.
        log::warning("Services: cannot claim {} ({}); running anyway", name, std::strerror(errno));
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    return true;  // the descriptor stays open for the life of the process
}

}  // namespace platform::services
