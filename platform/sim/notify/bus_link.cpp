#include "platform/sim/notify/bus_link.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <memory>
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

}  // namespace

Link::Link(Receiver receiver) {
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
