#include "log_journal.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform::log::detail {
namespace {

constexpr const char* kJournalSocket = "/run/systemd/journal/socket";

std::string socketPath() {
    const char* chosen = std::getenv("MENUVIA_JOURNAL_SOCKET");
    return chosen != nullptr && *chosen != '\0' ? chosen : kJournalSocket;
}

// NAME=VALUE, or, for a value with a line break, NAME, a line break, the value's length as
// 64-bit little endian and the value.
void addField(std::string& entry, std::string_view name, std::string_view value) {
    entry += name;
    if (value.find('\n') == std::string_view::npos) {
        entry += '=';
    } else {
        entry += '\n';
        std::uint64_t length = value.size();
        for (int i = 0; i < 8; ++i) {
            entry += static_cast<char>(length & 0xFF);
            length >>= 8;
        }
    }
    entry += value;
    entry += '\n';
}

}  // namespace

void sendToJournal(int priority, std::string_view program, std::string_view message) {
    const std::string path = socketPath();
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path || ::access(path.c_str(), F_OK) != 0) {
        return;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    std::string entry;
    addField(entry, "PRIORITY", std::to_string(priority));
    addField(entry, "SYSLOG_IDENTIFIER", program);
    addField(entry, "SYSLOG_PID", std::to_string(::getpid()));
    addField(entry, "MESSAGE", message);
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return;
    }
    // A full journal drops the entry rather than stop the program.
    (void)::sendto(fd, entry.data(), entry.size(), MSG_NOSIGNAL,
                   reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::close(fd);
}

}  // namespace platform::log::detail
