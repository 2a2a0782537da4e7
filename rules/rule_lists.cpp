/*
 * Holds the table of the five rule lists and the helpers that read stored flags and text and map a
 * menu tag to its enabled record.
 */
#include "rules/rule_lists.h"

#include <array>

namespace menuvia {
namespace {

// The table is indexed by the enum's value, so its rows must stay in RuleKind's order; at() throws
// std::out_of_range for a value past the fifth.
constexpr std::array<RuleListInfo, 5> kRuleLists{{
    {RuleKind::CreateNewFile, kCreateNewFileListKey, kEnableAllOfCreateNewFilesKey},
    {RuleKind::CopyFilesTo, kCopyFilesToListKey, nullptr},
    {RuleKind::CommonPath, kCommonPathListKey, nullptr},
    {RuleKind::CustomIcon, kCustomIconListKey, kEnableAllOfCustomIconKey},
    {RuleKind::Others, kOthersListKey, kEnableAllOfOthersKey},
}};

}  // namespace

const RuleListInfo& ruleListInfo(RuleKind kind) {
    return kRuleLists.at(static_cast<std::size_t>(kind));
}

bool flagIsOn(const platform::Value& flag) {
    return flag.boolValue();
}

bool isEnabledRecord(const platform::Value& record) {
    return flagIsOn(record["enable"]);
}

std::string recordText(const platform::Value& record, std::string_view field) {
    const auto* text = record[field].string();
    return text != nullptr ? *text : std::string();
}

// Records are kept whole and in order, so index i here is menu tag i.
platform::Array enabledRecords(const platform::Array& workingList) {
    platform::Array published;
    for (const auto& record : workingList) {
        if (isEnabledRecord(record)) {
            published.push_back(record);
        }
    }
    return published;
}

// Returns a pointer into workingList, valid only while that list is unchanged. With records on,
// off, on, position 1 gives the third record.
const platform::Value* enabledRecordAt(const platform::Array& workingList, std::int64_t position) {
    if (position < 0) {
        return nullptr;
    }
    std::int64_t counted = 0;
    for (const auto& record : workingList) {
        if (!isEnabledRecord(record)) {
            continue;
        }
        if (counted == position) {
            return &record;
        }
        ++counted;
    }
    return nullptr;
}

bool isSafeRecordName(std::string_view name) {
    // ".." inside a name ("Notes v1..2") is an ordinary file name: only a whole "." or ".."
    // component leads anywhere.
    return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos &&
           name != "." && name != "..";
}

}  // namespace menuvia
