#include "platform/sim/notify/bus_link.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/log.h"
#include "platform/sim/notify/bus_connection.h"

namespace platform::sim::bus {
namespace {

struct Module {
    ConnectFunction connect = nullptr;
    std::string failure;  // why it could not be loaded
};

// Beside the program first, as a program installed with its modules finds them; then the
// build's module folder, which every program of the build and its tests run from.
std::array<std::filesystem::path, 2> moduleCandidates() {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return {error ? std::filesystem::path() : program.parent_path() / kModuleFileName,
            std::filesystem::path(MENUVIA_MODULE_DIR) / kModuleFileName};
}

Module loadModule() {
    Module module;
    for (const auto& candidate : moduleCandidates()) {
        if (candidate.empty() || !std::filesystem::is_regular_file(candidate)) {
            continue;
        }
        // Kept for the life of the process: its connection's thread runs the module's code.
        void* library = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            module.failure = ::dlerror();
            continue;
        }
        module.connect = reinterpret_cast<ConnectFunction>(::dlsym(library, kConnectSymbol));
        if (module.connect != nullptr) {
            return module;
        }
        module.failure = candidate.string() + " has no " + kConnectSymbol;
    }
    if (module.failure.empty()) {
        module.failure = std::string("cannot find ") + kModuleFileName;
    }
    return module;
}

const Module& module() {
    static const Module loaded = loadModule();
    return loaded;
}

// With no address given, the session bus library looks for the bus at the socket "bus" in
// $XDG_RUNTIME_DIR. When nothing is there no connection can be made, so the module and the
// libraries it brings are not loaded only to find that out; the failure reads as the
// library's own.
std::optional<std::string> missingDefaultBus() {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) {
        return std::nullopt;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/') {
        return std::nullopt;
    }
    struct stat status {};
    const std::string socket = std::string(runtime) + "/bus";
    if (::stat(socket.c_str(), &status) == 0 || errno != ENOENT) {
        return std::nullopt;
    }
    return std::string(kNoBusAtDefaultAddress);
}

}  // namespace

Link::Link(Receiver receiver) {
    if (const auto missing = missingDefaultBus()) {
        throw std::runtime_error(*missing);
    }
    const Module& bus = module();
    if (bus.connect == nullptr) {
        throw std::runtime_error(bus.failure);
    }
    ConnectionHooks hooks{std::move(receiver),
                          [](const std::string& message) { log::warning("{}", message); }};
    std::string failure;
    connection_.reset(bus.connect(hooks, failure));
    if (!connection_) {
        throw std::runtime_error(failure);
    }
}

Link::~Link() = default;

bool Link::send(const WireNotification& notification) {
    return connection_->send(notification);
}

bool Link::usable() const {
    return connection_->usable();
}

}  // namespace platform::sim::bus
