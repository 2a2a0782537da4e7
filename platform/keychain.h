#pragma once

// The user's keychain: secrets kept apart from the preferences. Generic-password items are
// named by a service and an account; each holds secret bytes.
//
// The simulated keychain is one file that only the user can reach (mode 0600 in a folder of
// mode 0700 under the configuration root), replaced atomically under an advisory lock so that
// processes of the session can share it. It is not encrypted at rest: there is no secret-service
// daemon to hold a key here, so it protects as much as a file keyring without a login password
// would. No secret ever reaches the log.

#include <filesystem>
#include <string>

#include "platform/value.h"

namespace platform::keychain {

enum class Status {
    Success,
    ItemNotFound,
    DuplicateItem,
    // The keychain cannot be read or written (for example a damaged file, which is left as it
    // is so nothing in it is lost).
    Unavailable,
};

// A short English description for log lines.
const char* describe(Status status);

// The secret of the item; ItemNotFound when there is none.
Status findGenericPassword(const std::string& service, const std::string& account, Data& secret);
// A new item; DuplicateItem when the service and account already have one.
Status addGenericPassword(const std::string& service, const std::string& account,
                          const Data& secret);
// Replaces the secret of an existing item; ItemNotFound when there is none.
Status updateGenericPassword(const std::string& service, const std::string& account,
                             const Data& secret);
Status deleteGenericPassword(const std::string& service, const std::string& account);

// The keychain file (configRoot()/Keychains/login.keychain).
std::filesystem::path keychainPath();

}  // namespace platform::keychain
