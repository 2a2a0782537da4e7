#include "platform/sim/lazy_link/lazy_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>

namespace {

[[noreturn]] void cannotLink(const std::string& what) {
    const std::string message = "cannot link " + what + "\n";
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, message.data(), message.size());
    std::abort();
}

}  // namespace

extern "C" void* menuvia_lazy_resolve(MenuviaLazyLibrary* library, std::size_t index) {
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    if (library->handle == nullptr) {
        // Kept open for the life of the process, as a library the loader mapped at start.
        library->handle = ::dlopen(library->soname, RTLD_NOW | RTLD_LOCAL);
        if (library->handle == nullptr) {
            cannotLink(library->soname + std::string(": ") + ::dlerror());
        }
    }
    void* function = ::dlsym(library->handle, library->names[index]);
    if (function == nullptr) {
        cannotLink(std::string(library->names[index]) + " in " + library->soname);
    }
    // Other threads may be jumping through the entry while it changes: one aligned store.
    __atomic_store_n(&library->entries[index], function, __ATOMIC_RELEASE);
    return function;
}
