#pragma once

// The state behind one Defaults object, shared by the object and the registry that clears it
// when a new session starts.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "platform/defaults.h"
#include "platform/sim/defaults/domain_file.h"

namespace platform {

struct Defaults::Impl {
    explicit Impl(std::string name) : domain(std::move(name)), file(domain) {}

    struct Observation {
        std::string key;
        KeyObserver observer;
    };

    // Drops the cached contents and the observers: a new session starts from its own files.
    void forget();

    const std::string domain;
    std::mutex mutex;
    sim::DomainFile file;
    std::map<std::uint64_t, Observation> observations;
};

namespace sim {

// Every live Defaults state, so a session reset reaches objects handed out earlier.
void track(Defaults::Impl* impl);
void untrack(Defaults::Impl* impl);

// Whether the domain is the one the standard store uses now.
bool isStandardDomain(const std::string& domain);

}  // namespace sim
}  // namespace platform
