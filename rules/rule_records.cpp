/*
 * Implements the record views and their makers. Readers go through the shared flag and text rules,
 * and each maker builds a fresh dictionary with the field types its list has used, flags as the
 * string "1" or as numbers.
 */
#include "rules/rule_records.h"

#include <array>
#include <string_view>

#include "rules/rule_lists.h"

namespace menuvia {
namespace {

// Holds the same three names as the Services rows of the built-in action table, so the two lists
// must change together.
constexpr std::array<std::string_view, 3> kServiceActions{
    "Change to QR Code", "Translate by Google", "Translate by Baidu"};

}  // namespace

bool RuleRecord::flag(const char* field) const {
    return flagIsOn(record_[field]);
}

std::string RuleRecord::text(const char* field) const {
    return recordText(record_, field);
}

// An exact, case-sensitive comparison against each name.
bool isServiceAction(const std::string& action) {
    for (const auto service : kServiceActions) {
        if (action == service) {
            return true;
        }
    }
    return false;
}

std::string CreateNewFileRule::templateFileName() const {
    return templateFileName(displayName(), extension());
}

std::string CreateNewFileRule::templateFileName(const std::string& displayName,
                                                const std::string& extension) {
    // "Note" and "txt" give "Note.txt"; an empty extension gives the bare "Note".
    return extension.empty() ? displayName : displayName + "." + extension;
}

platform::Value CreateNewFileRule::added(const std::string& displayName,
                                         const std::string& extension) {
    platform::Value record;
    record.set("enable", "1");
    record.set("displayName", displayName);
    record.set("extension", extension);
    record.set("modified", "1");
    return record;
}

platform::Value CopyFilesToRule::added(const std::string& realPath) {
    platform::Value record;
    record.set("enable", 1);
    record.set("realPath", realPath);
    record.set("displayName", "");
    return record;
}

platform::Value CommonPathRule::make(const std::string& realPath, const std::string& displayName) {
    platform::Value record;
    record.set("enable", 1);
    record.set("realPath", realPath);
    record.set("displayName", displayName);
    return record;
}

platform::Data CustomIconRule::icon() const {
    const auto* data = record()["icon"].data();
    // Returns a copy of the data, or empty data when the field is missing or holds another type.
    return data != nullptr ? *data : platform::Data();
}

platform::Value CustomIconRule::added(platform::Data tiffIcon, const std::string& displayName) {
    platform::Value record;
    record.set("enable", 1);
    record.set("icon", std::move(tiffIcon));
    record.set("displayName", displayName);
    record.set("modified", "1");
    return record;
}

bool OthersRule::isOpenIn() const {
    // The prefix includes its trailing space, so "Open inX" does not match. Built-in commands such
    // as "Open in Terminal" match too.
    return action().starts_with(kOpenInPrefix);
}
bool OthersRule::isServiceRow() const {
    return isServiceAction(action());
}

platform::Value OthersRule::addedApplication(const std::string& applicationName) {
    // "Warp" gives "Open in Warp" as both Action and title. The flags are the number 0, so the
    // record starts off and unrenamed.
    const std::string action = kOpenInPrefix + applicationName;
    platform::Value record;
    record.set("Action", action);
    record.set("displayName", action);
    record.set("enable", 0);
    record.set("nameModified", 0);
    record.set("Note", "");
    record.set("noteModified", 0);
    return record;
}

}  // namespace menuvia
