#pragma once

// The five rule lists: their keys, how a stored flag is read, the published form of a working
// list, and the tag convention by which a menu item and a command find the same record.
//
// Every list lives under one key in two forms: the working list (every record, in the user's
// order) in the standard store and in memory, and the published list (only the enabled
// records, in the same order) in the app-group store. A menu item's tag is its record's index in
// the published list, so a command that counts the enabled records of the working list reaches
// the same record.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/value.h"

namespace menuvia {

enum class RuleKind { CreateNewFile, CopyFilesTo, CommonPath, CustomIcon, Others };

inline constexpr const char* kCreateNewFileListKey = "arrOfCreateNewFile";
inline constexpr const char* kCopyFilesToListKey = "arrOfCopyFilesTo";
inline constexpr const char* kCommonPathListKey = "arrOfCommonPath";
inline constexpr const char* kCustomIconListKey = "arrOfCustomIcon";
inline constexpr const char* kOthersListKey = "arrOfOthers";

// Standard-store switches that say whether every record of a list was enabled at its last
// publish; the copy-to and common-path lists have none.
inline constexpr const char* kEnableAllOfCreateNewFilesKey = "enableAllOfCreateNewFiles";
inline constexpr const char* kEnableAllOfCustomIconKey = "enableAllOfCustomIcon";
inline constexpr const char* kEnableAllOfOthersKey = "enableAllOfOthers";

// The local notification on which the settings window reloads its common-path table.
inline constexpr const char* kReloadDataCommonPathTableViewNotification =
    "ReloadDataCommonPathTableView";

struct RuleListInfo {
    RuleKind kind;
    const char* key;
    const char* enableAllKey;  // nullptr for the lists without one
};

const RuleListInfo& ruleListInfo(RuleKind kind);

// A stored flag's truth value. Flags are written as the string "1" by some writers and as
// numbers by others: "1" and any non-zero number are true; "0", zero and nothing are false.
bool flagIsOn(const platform::Value& flag);
bool isEnabledRecord(const platform::Value& record);

// A text field of a record; empty when the field is absent or not a text.
std::string recordText(const platform::Value& record, std::string_view field);

// The published form of a working list: its enabled records, whole and in order.
platform::Array enabledRecords(const platform::Array& workingList);

// The record a menu tag stands for: the enabled record at this position, counting enabled
// records only, from 0. Nothing for a position below 0 or past the last enabled record.
const platform::Value* enabledRecordAt(const platform::Array& workingList, std::int64_t position);

// Whether a name from a stored record (a template's display name or extension, a custom
// icon's name) can stand inside a file name in its folder without leading out of it: no "/",
// no NUL byte, and not "." or ".." itself.
bool isSafeRecordName(std::string_view name);

}  // namespace menuvia
