/*
 * Turns the records of the app-group rule lists into menu pieces: RecordReader pulls each record
 * and its text fields, logs and drops any that are malformed, and builds titles and folder
 * entries. The image helpers give menu-size icons. Each MenuBuild raises a per-thread depth
 * counter, and while it is above zero groupSwitch keeps every switch it reads. The outermost
 * MenuBuild to end clears those readings, so the next build reads the store again.
 */
#include "menu/menu_records.h"

#include <functional>
#include <map>
#include <span>
#include <string>

#include "app/action_dictionary.h"
#include "app/util/formatting.h"
#include "platform/bundle.h"
#include "platform/defaults.h"
#include "platform/fs.h"
#include "platform/image.h"
#include "platform/log.h"
#include "platform/workspace.h"
#include "rules/app_group.h"
#include "rules/home_relative_path.h"
#include "rules/rule_lists.h"

namespace menuvia::menus {
namespace {

// The 16×16 size shared by workspace icons and image data.
constexpr platform::ui::Size kMenuIconSize{16, 16};

// The switches read by the thread's outermost MenuBuild.
struct BuildSwitches {
    // Live MenuBuild objects on this thread; nested builds share one set of readings.
    int depth = 0;
    // std::less<> lets find take a string_view without building a std::string.
    std::map<std::string, bool, std::less<>> read;
};

// thread_local gives each thread its own counter and readings, so builds on different threads
// never share them.
thread_local BuildSwitches buildSwitches;

}  // namespace

// Outside any build every call reads the store. Inside one, only the first call per key reads it:
// ten items asking for "enableIconOfOthers" cost one store read.
bool groupSwitch(std::string_view key) {
    if (buildSwitches.depth == 0) {
        return groupStore().boolean(key);
    }
    auto known = buildSwitches.read.find(key);
    if (known == buildSwitches.read.end()) {
        known = buildSwitches.read.emplace(std::string(key), groupStore().boolean(key)).first;
    }
    return known->second;
}

MenuBuild::MenuBuild() {
    ++buildSwitches.depth;
}

MenuBuild::~MenuBuild() {
    // Only the outermost build clears the readings; an inner build ending leaves them for its
    // outer one.
    if (--buildSwitches.depth == 0) {
        buildSwitches.read.clear();
    }
}

const platform::Value* RecordReader::record(const platform::Value& entry, std::size_t index) const {
    if (!entry.isDictionary()) {
        skip(index, "it is not a record");
        return nullptr;
    }
    return &entry;
}

std::optional<std::string> RecordReader::text(const platform::Value& record, std::size_t index,
                                              std::string_view field) const {
    // An absent field counts as empty text, so callers can tell "" (absent or empty) apart from
    // nullopt (wrong type, already logged).
    const platform::Value& value = record[field];
    if (value.isNull()) {
        return std::string();
    }
    if (const auto* text = value.string()) {
        return *text;
    }
    skip(index, "its \"" + std::string(field) + "\" is not a text");
    return std::nullopt;
}

std::optional<std::string> RecordReader::title(const platform::Value& record, std::size_t index,
                                               std::string_view flagField) const {
    auto name = text(record, index, "displayName");
    if (!name) {
        return std::nullopt;
    }
    if (name->empty()) {
        skip(index, "it has no name");
        return std::nullopt;
    }
    // A true flag keeps the stored name; false or absent sends it through localization.
    return recordFlag(record, flagField) ? *name : platform::localizedString(*name);
}

std::optional<RecordReader::Folder> RecordReader::folder(const platform::Value& record,
                                                         std::size_t index) const {
    auto realPath = text(record, index, "realPath");
    auto name = text(record, index, "displayName");
    if (!realPath || !name) {
        return std::nullopt;
    }
    // Both fields are read before checking either, so a wrong-typed name is logged even when the
    // path is empty.
    if (realPath->empty()) {
        skip(index, "it has no folder");
        return std::nullopt;
    }
    Folder folder;
    folder.path = absolutePathFromHomeRelative(*realPath);
    // An empty name falls back to the localized name of the expanded path, not of the stored "~"
    // form.
    folder.title = name->empty() ? localizedFolderName(folder.path) : std::move(*name);
    return folder;
}

void RecordReader::skip(std::size_t index, std::string_view why) const {
    platform::log::warning("record {} of \"{}\" makes no menu item: {}", index, listKey_, why);
}

bool recordFlag(const platform::Value& record, std::string_view field) {
    return record[field].boolValue();
}

bool isSafeFileName(std::string_view name) {
    // Empty names are rejected here before the other name checks run.
    return !name.empty() && isSafeRecordName(name);
}

platform::ui::Image workspaceIcon(const std::string& path) {
    platform::ui::Image icon;
    icon.name = path;
    icon.size = kMenuIconSize;
    icon.representation = platform::Workspace::shared().iconForFile(path);
    return icon;
}

std::optional<platform::ui::Image> imageFile(const std::string& path) {
    // Only a regular file is read: a pipe in its place would never end.
    if (platform::fs::itemType(path) != platform::fs::ItemType::File) {
        return std::nullopt;
    }
    auto bytes = platform::fs::readFile(path);
    // The whole file is read into memory and used only if its bytes parse as image properties.
    if (!bytes || !platform::readImageProperties(std::span<const std::uint8_t>(*bytes))) {
        return std::nullopt;
    }
    return imageData(std::move(*bytes), path);
}

std::optional<platform::ui::Image> imageData(platform::Data data, std::string name) {
    // Empty data gives no image rather than a blank icon.
    if (data.empty()) {
        return std::nullopt;
    }
    platform::ui::Image image;
    image.name = std::move(name);
    image.size = kMenuIconSize;
    image.representation = std::move(data);
    return image;
}

}  // namespace menuvia::menus
