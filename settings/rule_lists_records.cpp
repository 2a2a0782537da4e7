/*
 * Implements the rule record views. Every flag is read through flagIsOn and every text field
 * through recordText, each by its stored key, and each maker builds a new dictionary with the flag
 * forms its kind writes. Service rows of the Others list are found by an exact match of their
 * Action against three names, kept in one place and shared through isServiceAction by isServiceRow
 * and the table code.
 */
#include "settings/rule_lists_records.h"

#include <array>
#include <string_view>

#include "settings/rule_lists.h"

namespace menuvia {
namespace {

// The Action values of the service rows. They are compared exactly, case included.
constexpr std::array<std::string_view, 3> kServiceActions{
    "Change to QR Code", "Translate by Google", "Translate by Baidu"};

}  // namespace

// Compares against each service name in turn; an empty action matches none and gives false.
bool isServiceAction(const std::string& action) {
    for (const auto service : kServiceActions) {
        if (action == service) {
            return true;
        }
    }
    return false;
}

bool CreateNewFileRule::enable() const {
    return flagIsOn(record_["enable"]);
}
std::string CreateNewFileRule::displayName() const {
    return recordText(record_, "displayName");
}
std::string CreateNewFileRule::extension() const {
    return recordText(record_, "extension");
}
bool CreateNewFileRule::modified() const {
    return flagIsOn(record_["modified"]);
}
bool CreateNewFileRule::enableMainMenu() const {
    return flagIsOn(record_["enableMainMenu"]);
}

// The dot is always added, so a template with an empty extension gives a name ending in it: "Note"
// with "" gives "Note.".
std::string CreateNewFileRule::templateFileName() const {
    return displayName() + "." + extension();
}

// No "enableMainMenu" key is written; that flag is left to flagIsOn's reading of a missing key.
platform::Value CreateNewFileRule::added(const std::string& displayName,
                                         const std::string& extension) {
    platform::Value record;
    record.set("enable", "1");
    record.set("displayName", displayName);
    record.set("extension", extension);
    record.set("modified", "1");
    return record;
}

bool CopyFilesToRule::enable() const {
    return flagIsOn(record_["enable"]);
}
std::string CopyFilesToRule::realPath() const {
    return recordText(record_, "realPath");
}
std::string CopyFilesToRule::displayName() const {
    return recordText(record_, "displayName");
}

// The empty display name lets the table title the destination from its path.
platform::Value CopyFilesToRule::added(const std::string& realPath) {
    platform::Value record;
    record.set("enable", 1);
    record.set("realPath", realPath);
    record.set("displayName", "");
    return record;
}

bool CommonPathRule::enable() const {
    return flagIsOn(record_["enable"]);
}
std::string CommonPathRule::realPath() const {
    return recordText(record_, "realPath");
}
std::string CommonPathRule::displayName() const {
    return recordText(record_, "displayName");
}

// Unlike the added makers, this one takes a display name, which is stored as given.
platform::Value CommonPathRule::make(const std::string& realPath, const std::string& displayName) {
    platform::Value record;
    record.set("enable", 1);
    record.set("realPath", realPath);
    record.set("displayName", displayName);
    return record;
}

bool CustomIconRule::enable() const {
    return flagIsOn(record_["enable"]);
}

// Returns a copy of the stored bytes, or empty data when "icon" does not hold data; the table then
// decodes and sizes that empty data.
platform::Data CustomIconRule::icon() const {
    const auto* data = record_["icon"].data();
    return data != nullptr ? *data : platform::Data();
}

std::string CustomIconRule::displayName() const {
    return recordText(record_, "displayName");
}
bool CustomIconRule::modified() const {
    return flagIsOn(record_["modified"]);
}

// The picture is moved into the record rather than copied.
platform::Value CustomIconRule::added(platform::Data tiffIcon, const std::string& displayName) {
    platform::Value record;
    record.set("enable", 1);
    record.set("icon", std::move(tiffIcon));
    record.set("displayName", displayName);
    record.set("modified", "1");
    return record;
}

std::string OthersRule::action() const {
    return recordText(record_, "Action");
}
std::string OthersRule::displayName() const {
    return recordText(record_, "displayName");
}
bool OthersRule::enable() const {
    return flagIsOn(record_["enable"]);
}
bool OthersRule::nameModified() const {
    return flagIsOn(record_["nameModified"]);
}
std::string OthersRule::note() const {
    return recordText(record_, "Note");
}
bool OthersRule::noteModified() const {
    return flagIsOn(record_["noteModified"]);
}
// Decides removability: only rows that pass this test may be removed, and only for them does a
// selection enable the remove button.
bool OthersRule::isOpenIn() const {
    return action().starts_with(kOpenInPrefix);
}
bool OthersRule::isServiceRow() const {
    return isServiceAction(action());
}

// Both "Action" and "displayName" become the prefixed name, for example "Open in Editor". With
// nameModified 0, the table builds the title from that action.
platform::Value OthersRule::addedApplication(const std::string& applicationName) {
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
