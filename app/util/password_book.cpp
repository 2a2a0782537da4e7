/*
 * Keeps the password book as one generic keychain item whose secret is a binary property list of
 * texts. Adding reads that item, parses and checks it, returns early on a duplicate, appends,
 * serializes and writes back. It updates the item when it was found and creates it when the
 * keychain reported it missing; any other keychain status, or an unreadable secret, stops the run
 * with a log line before anything is written.
 */
#include "app/util/password_book.h"

#include <algorithm>
#include <optional>

#include "platform/bundle.h"
#include "platform/keychain.h"
#include "platform/log.h"
#include "platform/value.h"

namespace menuvia {
namespace {

using platform::keychain::Status;

std::string passwordBookService() {
    return platform::Bundle::main().bundleIdentifier();
}

// The book's passwords; nothing when the stored secret is not a list of texts.
std::optional<platform::Array> readBook(const platform::Data& secret) {
    auto book = platform::parsePropertyList(secret);
    if (!book || !book->isArray()) {
        return std::nullopt;
    }
    platform::Array passwords = *book->array();
    const bool allTexts =
        std::all_of(passwords.begin(), passwords.end(),
                    [](const platform::Value& entry) { return entry.isString(); });
    return allTexts ? std::optional(std::move(passwords)) : std::nullopt;
}

bool holds(const platform::Array& book, const std::string& password) {
    return std::any_of(book.begin(), book.end(), [&](const platform::Value& entry) {
        return entry.stringValue() == password;
    });
}

}  // namespace

void addToPasswordBook(const std::string& password) {
    const std::string service = passwordBookService();
    platform::Data secret;
    const Status found =
        platform::keychain::findGenericPassword(service, kPasswordBookAccount, secret);
    // Only these two statuses tell which of update or add applies at the end, so any other stops
    // here.
    if (found != Status::Success && found != Status::ItemNotFound) {
        platform::log::warning("password book: {}", platform::keychain::describe(found));
        return;
    }
    // A missing item starts an empty book; a found one must parse into a list of texts, otherwise
    // nothing is stored and the existing secret is not overwritten.
    auto book = found == Status::Success ? readBook(secret) : platform::Array{};
    if (!book) {
        platform::log::warning(
            "password book: the stored book cannot be read; it is left as it is");
        return;
    }
    if (holds(*book, password)) {
        return;
    }
    book->push_back(password);
    const auto updated = platform::serializePropertyList(platform::Value(std::move(*book)),
                                                         platform::PropertyListFormat::Binary);
    const Status stored =
        found == Status::Success
            ? platform::keychain::updateGenericPassword(service, kPasswordBookAccount, updated)
            : platform::keychain::addGenericPassword(service, kPasswordBookAccount, updated);
    if (stored != Status::Success) {
        platform::log::warning("password book: {}", platform::keychain::describe(stored));
    }
}

}  // namespace menuvia
