#pragma once

// The remembered passwords (the password book): kept in the user's keychain, never in the
// preferences, so they are not stored in the clear beside the other settings.

#include <string>

namespace menuvia {

// The keychain item that holds the book: this program's bundle identifier as its service, and
// this account. Its secret is the list of passwords as a property list.
inline constexpr const char* kPasswordBookAccount = "passwordBook";

// Adds the password to the book unless the book already holds it. A keychain that cannot be
// used, or a book that cannot be read, is reported in the log (never the password) and left as
// it is.
void addToPasswordBook(const std::string& password);

}  // namespace menuvia
