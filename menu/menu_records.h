#pragma once

// How both menus read what they find in the app-group store: the published rule lists (read
// through rules/rule_store.h) record by record, the record title rule, folder titles and icons. A
// record or a field of the wrong type is left out with one line in the log; the position of every
// record in its list still counts, because a menu item's tag is that position.

#include <optional>
#include <string>
#include <string_view>

#include "app/global/icon_lookup_scope.h"
#include "platform/ui/image.h"
#include "platform/value.h"
#include "platform/workspace.h"

namespace menuvia::menus {

// A switch of the app-group store; within a MenuBuild, read once per build.
bool groupSwitch(std::string_view key);

// Held while a menu is built. Every item asks for the same switches, applications and icon
// folders: while one lives on a thread, each switch is read from the store once, the installed
// applications once and each icon folder listed once. The next build reads them all afresh.
class MenuBuild {
  public:
    MenuBuild();
    ~MenuBuild();
    MenuBuild(const MenuBuild&) = delete;
    MenuBuild& operator=(const MenuBuild&) = delete;

  private:
    platform::InstalledApplicationsScope applications_;
    IconLookupScope icons_;
};

// Reads the records of one list, naming the list in its log lines.
class RecordReader {
  public:
    explicit RecordReader(std::string_view listKey) : listKey_(listKey) {}

    // The record when it is a dictionary; nullptr (logged) otherwise.
    const platform::Value* record(const platform::Value& entry, std::size_t index) const;
    // A text field: its text, "" when absent, nothing (logged) when of another type.
    std::optional<std::string> text(const platform::Value& record, std::size_t index,
                                    std::string_view field) const;
    // The record title rule: "displayName" as stored when the flag field is true, else its
    // translation. Nothing (logged) when the name is missing, empty or not a text.
    std::optional<std::string> title(const platform::Value& record, std::size_t index,
                                     std::string_view flagField) const;
    // A folder entry of the copy-to and common-path lists: the path with "~" expanded, and the
    // title ("displayName", or the localized folder name when that is empty).
    struct Folder {
        std::string path;
        std::string title;
    };
    std::optional<Folder> folder(const platform::Value& record, std::size_t index) const;

    void skip(std::size_t index, std::string_view why) const;

  private:
    std::string listKey_;
};

// A stored flag read the platform's way: "1", "YES" and non-zero numbers are true.
bool recordFlag(const platform::Value& record, std::string_view field);

// Whether a name from the store can name a file inside a folder: not empty, not "." or "..",
// no "/" and no NUL.
bool isSafeFileName(std::string_view name);

// The file manager's icon of the item at path, at menu size.
platform::ui::Image workspaceIcon(const std::string& path);
// An image file at path, at menu size; nothing when it cannot be read or is no image.
std::optional<platform::ui::Image> imageFile(const std::string& path);
// Image data (a custom icon's TIFF) at menu size; nothing for empty data.
std::optional<platform::ui::Image> imageData(platform::Data data, std::string name);

}  // namespace menuvia::menus
