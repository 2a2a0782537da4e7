#pragma once

// The five kinds of rule record. What is stored stays a dictionary with the keys as the system
// spells them; these views read every field with the stored-flag rule, and their makers write
// the forms each writer has always written (flags as the string "1" or as numbers), so the
// Finder extension and older stores keep reading them.

#include <string>
#include <utility>

#include "platform/value.h"

namespace menuvia {

// What every kind shares: the stored record and its readers with the stored-flag rule.
class RuleRecord {
  public:
    explicit RuleRecord(platform::Value record) : record_(std::move(record)) {}

    const platform::Value& record() const { return record_; }
    bool enable() const { return flag("enable"); }

  protected:
    bool flag(const char* field) const;
    std::string text(const char* field) const;

  private:
    platform::Value record_;
};

// A template of the "Create New File" menu. Its template file, in the template folder, is
// named displayName + "." + extension; an empty extension asks for name and format instead.
class CreateNewFileRule : public RuleRecord {
  public:
    using RuleRecord::RuleRecord;

    std::string displayName() const { return text("displayName"); }
    std::string extension() const { return text("extension"); }
    // The user named it: the title is shown as stored, not localized.
    bool modified() const { return flag("modified"); }
    // Shown at the menu's top level instead of inside "Create New File".
    bool enableMainMenu() const { return flag("enableMainMenu"); }
    bool hasTemplateFile() const { return !extension().empty(); }
    // displayName + "." + extension. A record without extension uses no template, but one added
    // from a file without extension has that file in the folder under its bare title.
    std::string templateFileName() const;
    // The template file name a record of that title and extension has.
    static std::string templateFileName(const std::string& displayName,
                                        const std::string& extension);

    // A template file the user added: "enable" and "modified" as the string "1".
    static platform::Value added(const std::string& displayName, const std::string& extension);
};

// A destination of "Copy Files To ..." and "Move Files To ...".
class CopyFilesToRule : public RuleRecord {
  public:
    static constexpr const char* kUndefinedPath = "Undefined";

    using RuleRecord::RuleRecord;

    // Home-relative or absolute; "Undefined" while no folder has been chosen.
    std::string realPath() const { return text("realPath"); }
    // Empty: the title is made from the path.
    std::string displayName() const { return text("displayName"); }
    bool hasFolder() const { return realPath() != kUndefinedPath; }

    // A folder added through the add panel: "enable" the number 1, no display name.
    static platform::Value added(const std::string& realPath);
};

// A favourite folder of the "Common Path" menu.
class CommonPathRule : public RuleRecord {
  public:
    using RuleRecord::RuleRecord;

    std::string realPath() const { return text("realPath"); }
    std::string displayName() const { return text("displayName"); }

    // "enable" is always the number 1: the common-path table has no check box.
    static platform::Value make(const std::string& realPath, const std::string& displayName);
};

// An icon of "Custom Icon of Folder/File".
class CustomIconRule : public RuleRecord {
  public:
    using RuleRecord::RuleRecord;

    // The TIFF form of the chosen picture; empty when the field holds no data.
    platform::Data icon() const;
    std::string displayName() const { return text("displayName"); }
    bool modified() const { return flag("modified"); }

    // A picture the user added: "enable" the number 1, "modified" the string "1".
    static platform::Value added(platform::Data tiffIcon, const std::string& displayName);
};

// One command of the "others" list, named by its "Action".
class OthersRule : public RuleRecord {
  public:
    static constexpr const char* kOpenInPrefix = "Open in ";

    using RuleRecord::RuleRecord;

    std::string action() const { return text("Action"); }
    std::string displayName() const { return text("displayName"); }
    bool nameModified() const { return flag("nameModified"); }
    std::string note() const { return text("Note"); }
    bool noteModified() const { return flag("noteModified"); }

    bool isOpenIn() const;
    // The three rows of system Services at the end of the list: always enabled, never menu
    // items.
    bool isServiceRow() const;

    // An application the user added: "Open in " + its name, starting disabled.
    static platform::Value addedApplication(const std::string& applicationName);
};

bool isServiceAction(const std::string& action);

}  // namespace menuvia
