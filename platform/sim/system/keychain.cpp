/*
 * Implements the generic-password operations on top of the keychain store. Each call hands
 * changeItems a lambda that receives the locked item list. The lambda finds an item by its service
 * and account pair. Finding a password only reads the list; adding, updating and deleting set
 * changed, so the store writes the list back. makeItem builds each item as a dictionary with
 * service, account and secret keys.
 */
#include <algorithm>

#include "platform/keychain.h"
#include "platform/locations.h"
#include "platform/sim/system/keychain_store.h"

namespace platform::keychain {
namespace {

constexpr const char* kServiceKey = "service";
constexpr const char* kAccountKey = "account";
constexpr const char* kSecretKey = "secret";

// Returns the first item whose service and account both equal the given strings; an item lacking
// either string never matches.
Array::iterator findItem(Array& items, const std::string& service, const std::string& account) {
    return std::find_if(items.begin(), items.end(), [&](const Value& item) {
        return item[kServiceKey].stringValue() == service &&
               item[kAccountKey].stringValue() == account;
    });
}

Value makeItem(const std::string& service, const std::string& account, const Data& secret) {
    Value item;
    item.set(kServiceKey, service);
    item.set(kAccountKey, account);
    item.set(kSecretKey, secret);
    return item;
}

}  // namespace

// Values outside the four listed cases, such as a status cast from an unknown integer, fall
// through to a fixed text.
const char* describe(Status status) {
    switch (status) {
        case Status::Success:
            return "success";
        case Status::ItemNotFound:
            return "the item could not be found in the keychain";
        case Status::DuplicateItem:
            return "the item already exists in the keychain";
        case Status::Unavailable:
            return "the keychain cannot be used";
    }
    return "unknown status";
}

// The store derives its lock file from this path by appending ".lock".
std::filesystem::path keychainPath() {
    return locations::configRoot() / "Keychains" / "login.keychain";
}

Status findGenericPassword(const std::string& service, const std::string& account, Data& secret) {
    return sim::keychain::changeItems([&](Array& items, bool&) {
        const auto found = findItem(items, service, account);
        if (found == items.end()) {
            return Status::ItemNotFound;
        }
        const Data* stored = (*found)[kSecretKey].data();
        // A secret that is missing or is not data reads as empty data instead of failing the
        // lookup.
        secret = stored == nullptr ? Data{} : *stored;
        return Status::Success;
    });
}

Status addGenericPassword(const std::string& service, const std::string& account,
                          const Data& secret) {
    return sim::keychain::changeItems([&](Array& items, bool& changed) {
        // Refuses a second item for the same pair; changed stays false, so nothing is written.
        if (findItem(items, service, account) != items.end()) {
            return Status::DuplicateItem;
        }
        items.push_back(makeItem(service, account, secret));
        changed = true;
        return Status::Success;
    });
}

Status updateGenericPassword(const std::string& service, const std::string& account,
                             const Data& secret) {
    return sim::keychain::changeItems([&](Array& items, bool& changed) {
        const auto found = findItem(items, service, account);
        if (found == items.end()) {
            return Status::ItemNotFound;
        }
        *found = makeItem(service, account, secret);
        changed = true;
        return Status::Success;
    });
}

Status deleteGenericPassword(const std::string& service, const std::string& account) {
    return sim::keychain::changeItems([&](Array& items, bool& changed) {
        const auto found = findItem(items, service, account);
        if (found == items.end()) {
            return Status::ItemNotFound;
        }
        items.erase(found);
        changed = true;
        return Status::Success;
    });
}

}  // namespace platform::keychain
