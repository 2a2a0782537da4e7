/*
 * Answers type questions from the platform's type table and from dynamic identifiers. An index
 * built on first use keys the table by lower-cased identifier and by extension, and the public
 * functions lower-case their input, so lookups ignore ASCII case. Conformance follows each
 * record's direct parents recursively. An identifier that decodes as dynamic has no record and is
 * handled apart, with kData as its parent.
 */
#include "platform/types.h"

#include <map>

#include "platform/sim/types/dynamic_type.h"
#include "platform/sim/types/type_table.h"

namespace platform::types {
namespace {

using sim::TypeRecord;

// Only ASCII A to Z change; every other byte, including those of UTF-8 sequences, passes through
// unchanged.
std::string lowerCase(std::string_view text) {
    std::string result(text);
    for (auto& c : result) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return result;
}

struct TypeIndex {
    // std::less<> lets find take a string_view without building a string. emplace keeps the first
    // record when two share an identifier.
    std::map<std::string, const TypeRecord*, std::less<>> byIdentifier;  // lower-case keys
    // Records sharing an extension stay in table order, and that order decides which one
    // preferredIdentifierForExtension tries first.
    std::map<std::string, std::vector<const TypeRecord*>, std::less<>> byExtension;

    TypeIndex() {
        for (const auto& record : sim::typeTable()) {
            byIdentifier.emplace(lowerCase(record.identifier), &record);
            for (const auto extension : record.extensions) {
                byExtension[std::string(extension)].push_back(&record);
            }
        }
    }
};

const TypeIndex& index() {
    // Built once, on first use. Only pointers to the table's records are kept, so they depend on
    // the table that typeTable returns.
    static const TypeIndex instance;
    return instance;
}

const TypeRecord* recordOf(std::string_view lowerCaseType) {
    const auto& byIdentifier = index().byIdentifier;
    const auto found = byIdentifier.find(lowerCaseType);
    return found == byIdentifier.end() ? nullptr : found->second;
}

bool lowerCaseConformsTo(const std::string& type, const std::string& parent) {
    if (type == parent) {
        return true;
    }
    // A dynamic identifier has no record; apart from itself, it conforms only to kData and kItem.
    if (sim::extensionOfDynamicIdentifier(type)) {
        return parent == kData || parent == kItem;
    }
    const auto* record = recordOf(type);
    if (record == nullptr) {
        return false;
    }
    // Recurses depth-first through the direct parents, so conformance is transitive: a type
    // conforms to a grandparent through any of its paths.
    for (const auto direct : record->parents) {
        if (lowerCaseConformsTo(lowerCase(direct), parent)) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<std::string> preferredIdentifierForExtension(std::string_view extension,
                                                           std::string_view conformingTo) {
    if (extension.empty()) {
        return std::nullopt;
    }
    const auto key = lowerCase(extension);
    const auto& byExtension = index().byExtension;
    // The first record for the extension that conforms to conformingTo wins; with no constraint,
    // that is simply the first in table order.
    if (const auto found = byExtension.find(key); found != byExtension.end()) {
        for (const auto* record : found->second) {
            if (conformingTo.empty() || conformsTo(record->identifier, conformingTo)) {
                return std::string(record->identifier);
            }
        }
    }
    // With an unknown extension, or no conforming record, the dynamic identifier is the fallback.
    // It passes a constraint only when the constraint is kData, kItem or the identifier itself.
    auto dynamic = sim::dynamicIdentifierForExtension(key);
    if (!conformingTo.empty() && !conformsTo(dynamic, conformingTo)) {
        return std::nullopt;
    }
    return dynamic;
}

bool conformsTo(std::string_view type, std::string_view parent) {
    if (type.empty() || parent.empty()) {
        return false;
    }
    return lowerCaseConformsTo(lowerCase(type), lowerCase(parent));
}

std::vector<std::string> filenameExtensions(std::string_view type) {
    const auto key = lowerCase(type);
    // A dynamic identifier yields exactly its one encoded extension; an identifier with no record
    // yields an empty list.
    if (auto extension = sim::extensionOfDynamicIdentifier(key)) {
        return {std::move(*extension)};
    }
    std::vector<std::string> extensions;
    if (const auto* record = recordOf(key)) {
        extensions.assign(record->extensions.begin(), record->extensions.end());
    }
    return extensions;
}

std::optional<std::string> preferredFilenameExtension(std::string_view type) {
    auto extensions = filenameExtensions(type);
    if (extensions.empty()) {
        return std::nullopt;
    }
    return std::move(extensions.front());
}

bool isDynamic(std::string_view type) {
    return sim::extensionOfDynamicIdentifier(lowerCase(type)).has_value();
}

std::vector<std::string> directParents(std::string_view type) {
    const auto key = lowerCase(type);
    if (isDynamic(key)) {
        return {std::string(kData)};
    }
    std::vector<std::string> parents;
    if (const auto* record = recordOf(key)) {
        parents.assign(record->parents.begin(), record->parents.end());
    }
    return parents;
}

}  // namespace platform::types
