/*
 * Implements the Defaults store over its Impl: a DomainFile, a mutex and observers keyed by token.
 * Reads ask the object's own file under its lock, then, for the standard domain only, ask the
 * global suite once that lock is released. set, remove and addMissing change the file and collect
 * the observers of changed keys under the lock, then call them after releasing it. Construction
 * adds the Impl to the live set a session reset clears; destruction removes it.
 */
#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

#include "platform/defaults.h"
#include "platform/sim/defaults/defaults_impl.h"

namespace platform {
namespace {

// The standard store looks in the global domain for what its own domain lacks, as the
// platform's search list does; the global domain itself and named suites look nowhere else.
bool searchesGlobalDomain(const std::string& domain) {
    // With the standard domain at menuvia.standard, that store falls back to the global one, while
    // kGlobalDomain and any other suite never do.
    return domain != kGlobalDomain && sim::isStandardDomain(domain);
}

}  // namespace

// Takes the store's lock because the session-reset hook reaches this state from outside the
// object's methods. Tokens handed out earlier then name nothing, and stopping them does nothing.
void Defaults::Impl::forget() {
    const std::lock_guard lock(mutex);
    file.forget();
    observations.clear();
}

Defaults::Defaults(std::string domain) : impl_(std::make_unique<Impl>(std::move(domain))) {
    sim::track(impl_.get());
}

Defaults::~Defaults() {
    // Runs before impl_ is destroyed; untrack waits for a reset walking the live set, so that walk
    // never reaches freed state.
    sim::untrack(impl_.get());
}

const std::string& Defaults::domain() const {
    return impl_->domain;
}

Value Defaults::object(std::string_view key) const {
    {
        const std::lock_guard lock(impl_->mutex);
        if (const Value* found = impl_->file.find(key)) {
            return *found;
        }
    }
    // Asked without this store's lock, so two stores never wait on each other.
    return searchesGlobalDomain(impl_->domain) ? suite(kGlobalDomain).object(key) : Value();
}

bool Defaults::contains(std::string_view key) const {
    {
        const std::lock_guard lock(impl_->mutex);
        if (impl_->file.contains(key)) {
            return true;
        }
    }
    return searchesGlobalDomain(impl_->domain) && suite(kGlobalDomain).contains(key);
}

Value::Type Defaults::typeOf(std::string_view key) const {
    {
        const std::lock_guard lock(impl_->mutex);
        // Null stands for absent here, so the global domain is asked whenever the own file has no
        // such key.
        if (const Value::Type type = impl_->file.typeOf(key); type != Value::Type::Null) {
            return type;
        }
    }
    return searchesGlobalDomain(impl_->domain) ? suite(kGlobalDomain).typeOf(key)
                                               : Value::Type::Null;
}

bool Defaults::boolean(std::string_view key) const {
    return object(key).boolValue();
}

std::int64_t Defaults::integer(std::string_view key) const {
    return object(key).integerValue();
}

std::optional<std::string> Defaults::string(std::string_view key) const {
    return object(key).stringValue();
}

Array Defaults::array(std::string_view key) const {
    Value value = object(key);
    Array* elements = value.array();
    // An absent key or a value of another kind gives an empty array; otherwise the local copy's
    // elements are moved out rather than copied again.
    return elements == nullptr ? Array{} : std::move(*elements);
}

Dictionary Defaults::dictionary(std::string_view key) const {
    Value value = object(key);
    Dictionary* entries = value.dictionary();
    return entries == nullptr ? Dictionary{} : std::move(*entries);
}

void Defaults::set(std::string_view key, const Value& value) {
    std::vector<KeyObserver> toCall;
    {
        const std::lock_guard lock(impl_->mutex);
        Value previous;
        // Observers hear only of real changes, so one that writes back the value it was given
        // does not call itself again.
        if (!impl_->file.apply(key, value, previous) || previous == value) {
            // A failed write also returns here, so observers never hear of a change that was not
            // stored.
            return;
        }
        for (const auto& [token, observation] : impl_->observations) {
            if (observation.key == key) {
                // Copies of the observers, so one that stops observing while being called leaves
                // this list intact.
                toCall.push_back(observation.observer);
            }
        }
    }
    // Called without the lock so an observer may read or write these defaults.
    for (const auto& observer : toCall) {
        // Observers get the value as passed, not the form the file caches after writing; a removal
        // passes a null Value.
        observer(key, value);
    }
}

std::vector<std::string> Defaults::addMissing(const Dictionary& values) {
    std::vector<std::string> added;
    std::vector<std::pair<std::string, KeyObserver>> toCall;
    {
        const std::lock_guard lock(impl_->mutex);
        if (!impl_->file.addMissing(values, added)) {
            // A failed write adds nothing and calls no observer.
            return {};
        }
        for (const auto& [token, observation] : impl_->observations) {
            // Searches the added keys once per observation, so the cost grows with observations
            // times added keys.
            if (std::find(added.begin(), added.end(), observation.key) != added.end()) {
                toCall.emplace_back(observation.key, observation.observer);
            }
        }
    }
    for (const auto& [key, observer] : toCall) {
        // Every added key came from values, so the find succeeds; observers get the value as
        // passed.
        observer(key, values.find(key)->second);
    }
    return added;
}

void Defaults::remove(std::string_view key) {
    set(key, Value());
}

bool Defaults::synchronize() {
    const std::lock_guard lock(impl_->mutex);
    return impl_->file.reload();
}

Dictionary Defaults::snapshot() const {
    const std::lock_guard lock(impl_->mutex);
    return impl_->file.snapshot();
}

std::uint64_t Defaults::observe(std::string key, KeyObserver observer) {
    // Shared by every store and starting at 1, so a token is unique in the process and never 0.
    static std::atomic<std::uint64_t> nextToken{1};
    const std::uint64_t token = nextToken.fetch_add(1);
    const std::lock_guard lock(impl_->mutex);
    impl_->observations.emplace(token, Impl::Observation{std::move(key), std::move(observer)});
    return token;
}

void Defaults::stopObserving(std::uint64_t token) {
    const std::lock_guard lock(impl_->mutex);
    impl_->observations.erase(token);
}

}  // namespace platform
