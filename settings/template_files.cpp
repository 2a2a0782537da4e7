/*
 * Keeps the files in the create-new-file template folder in step with the rule records. A template
 * is renamed when its record's title changes and removed with its record, unless another record
 * still names the file as its template or icon. Records that are not dictionaries are skipped.
 */
#include "settings/template_files.h"

#include <algorithm>

#include "platform/fs.h"
#include "platform/log.h"
#include "rules/rule_records.h"
#include "settings/template_folders.h"

namespace menuvia {
namespace {

// For extension "md" the icon file is "md.png".
std::string iconFileName(const CreateNewFileRule& rule) {
    return rule.extension() + ".png";
}

}  // namespace

// The record at index skip is ignored; passing list.size() checks every record.
bool isNamedByRecord(const platform::Array& list, std::string_view fileName, std::size_t skip) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i == skip || !list[i].isDictionary()) {
            continue;
        }
        const CreateNewFileRule rule(list[i]);
        if (rule.templateFileName() == fileName || iconFileName(rule) == fileName) {
            return true;
        }
    }
    return false;
}

bool isIconName(const platform::Array& list, std::string_view fileName) {
    return std::any_of(list.begin(), list.end(), [&](const platform::Value& record) {
        return record.isDictionary() && iconFileName(CreateNewFileRule(record)) == fileName;
    });
}

bool renameTemplate(const platform::Array& list, std::size_t row, const std::string& newTitle) {
    const CreateNewFileRule rule(list.at(row));
    // An unchanged title needs no file work and counts as success.
    if (newTitle == rule.displayName()) {
        return true;
    }
    const std::string oldName = rule.templateFileName();
    const std::string newName = CreateNewFileRule::templateFileName(newTitle, rule.extension());
    const std::string folder = templateFolderPath(kCreateNewFileFolder);
    const auto from = pathInsideFolder(folder, oldName);
    const auto to = pathInsideFolder(folder, newName);
    if (!from || !to) {
        platform::log::warning("template \"{}\" not renamed: the name leaves its folder", oldName);
        return false;
    }
    // The new name must be free on disk and must not be any record's icon file name.
    if (platform::fs::entryExists(*to) || isIconName(list, newName)) {
        platform::log::warning("template \"{}\" not renamed: \"{}\" is taken", oldName, newName);
        return false;
    }
    if (!platform::fs::entryExists(*from)) {
        return true;  // nothing to bring along; the record takes the free name
    }
    // When another record still names the old file, copying leaves that record its file; otherwise
    // the file is moved.
    const bool shared = isNamedByRecord(list, oldName, row);
    const auto status = shared ? platform::fs::copy(*from, *to) : platform::fs::move(*from, *to);
    if (!status) {
        platform::log::warning("template \"{}\" not renamed: {}", oldName, status.error().message);
        return false;
    }
    return true;
}

void removeTemplateOf(const platform::Value& removed, const platform::Array& remaining) {
    if (!removed.isDictionary()) {
        return;
    }
    const std::string fileName = CreateNewFileRule(removed).templateFileName();
    // An empty name, or one still named by a remaining record, keeps the file; remaining.size() as
    // skip checks them all.
    if (fileName.empty() || isNamedByRecord(remaining, fileName, remaining.size())) {
        return;
    }
    const auto path = pathInsideFolder(templateFolderPath(kCreateNewFileFolder), fileName);
    if (!path) {
        platform::log::warning("template \"{}\" kept: the name leaves its folder", fileName);
        return;
    }
    if (platform::fs::entryExists(*path)) {
        (void)platform::fs::remove(*path);
    }
}

}  // namespace menuvia
