#pragma once

// The five kinds of rule record. What is stored stays a dictionary with the keys as the system
// spells them; these views read every field with the stored-flag rule, and their makers write
// the forms each writer has always written (flags as the string "1" or as numbers), so the
// Finder extension and older stores keep reading them.

#include <string>
#include <utility>

#include "platform/value.h"

namespace menuvia {

// A template of the "Create New File" menu. Its template file, in the template folder, is
// named displayName + "." + extension; an empty extension asks for name and format instead.
class CreateNewFileRule {
  public:
    explicit CreateNewFileRule(platform::Value record) : record_(std::move(record)) {}

    bool enable() const;
    std::string displayName() const;
    std::string extension() const;
    bool modified() const;        // the user named it: the title is not localized
    bool enableMainMenu() const;  // shown at the menu's top level
    bool hasTemplateFile() const { return !extension().empty(); }
    // displayName + "." + extension.
    std::string templateFileName() const;

    // A template file the user added: "enable" and "modified" as the string "1".
    static platform::Value added(const std::string& displayName, const std::string& extension);

  private:
    platform::Value record_;
};

// A destination of "Copy Files To ..." and "Move Files To ...".
class CopyFilesToRule {
  public:
    static constexpr const char* kUndefinedPath = "Undefined";

    explicit CopyFilesToRule(platform::Value record) : record_(std::move(record)) {}

    bool enable() const;
    std::string realPath() const;     // home-relative or absolute; "Undefined" for none yet
    std::string displayName() const;  // empty: titled from the path
    bool hasFolder() const { return realPath() != kUndefinedPath; }

    // A folder added through the add panel: "enable" the number 1, no display name.
    static platform::Value added(const std::string& realPath);

  private:
    platform::Value record_;
};

// A favourite folder of the "Common Path" menu.
class CommonPathRule {
  public:
    explicit CommonPathRule(platform::Value record) : record_(std::move(record)) {}

    bool enable() const;
    std::string realPath() const;
    std::string displayName() const;

    // "enable" is always the number 1: the common-path table has no check box.
    static platform::Value make(const std::string& realPath, const std::string& displayName);

  private:
    platform::Value record_;
};

// An icon of "Custom Icon of Folder/File".
class CustomIconRule {
  public:
    explicit CustomIconRule(platform::Value record) : record_(std::move(record)) {}

    bool enable() const;
    // The TIFF form of the chosen picture; empty when the field holds no data.
    platform::Data icon() const;
    std::string displayName() const;
    bool modified() const;

    // A picture the user added: "enable" the number 1, "modified" the string "1".
    static platform::Value added(platform::Data tiffIcon, const std::string& displayName);

  private:
    platform::Value record_;
};

// One command of the "others" list, named by its "Action".
class OthersRule {
  public:
    static constexpr const char* kOpenInPrefix = "Open in ";

    explicit OthersRule(platform::Value record) : record_(std::move(record)) {}

    std::string action() const;
    std::string displayName() const;
    bool enable() const;
    bool nameModified() const;
    std::string note() const;
    bool noteModified() const;

    bool isOpenIn() const;
    // The three rows of system Services at the end of the list: always enabled, never menu
    // items.
    bool isServiceRow() const;

    // An application the user added: "Open in " + its name, starting disabled.
    static platform::Value addedApplication(const std::string& applicationName);

  private:
    platform::Value record_;
};

bool isServiceAction(const std::string& action);

}  // namespace menuvia
