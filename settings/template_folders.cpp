#include "settings/template_folders.h"

#include <array>

#include "platform/bundle.h"
#include "platform/folders.h"
#include "platform/fs.h"
#include "platform/log.h"
#include "rules/app_group.h"
#include "rules/built_in_actions.h"
#include "rules/rule_lists.h"
#include "rules/rule_records.h"

namespace menuvia {
namespace {

constexpr std::array<const char*, 5> kFunctionIcons{"createNewFile", "copyFilesTo", "moveFilesTo",
                                                    "commonPath", "customIcon"};

std::string resourceFolder() {
    return platform::Bundle::main().resourcePath().string();
}

// A folder with its links resolved, once for every file a seeding looks for in it.
struct ResolvedFolder {
    explicit ResolvedFolder(std::string folder)
        : path(std::move(folder)),
          resolved(path.empty() ? std::string() : platform::fs::resolvingSymbolicLinks(path)) {}

    std::string path;
    std::string resolved;
};

// A name found inside its folder, and the entry under its path when looking for it saw that
// very path (the folder was resolved already).
struct NamedInside {
    std::string path;
    std::optional<std::optional<platform::fs::ItemType>> entry;
};

// Whether path, fileName in its folder, resolves inside the folder's resolution. A plain name
// in a folder whose links are resolved already resolves to itself unless it is a link, so only
// a link (or the root folder) needs the whole path resolved again: the settings window asks
// this for every record it seeds or shows.
std::optional<NamedInside> nameInside(const ResolvedFolder& folder, std::string_view fileName) {
    if (folder.path.empty() || !isValidTemplateTitle(fileName)) {
        return std::nullopt;
    }
    NamedInside named{folder.path + "/" + std::string(fileName), std::nullopt};
    const std::string inside = folder.resolved + "/";
    const std::string candidate = inside + std::string(fileName);
    const auto type = platform::fs::itemType(candidate);
    const bool mustResolve = folder.resolved == "/" || type == platform::fs::ItemType::SymbolicLink;
    const std::string resolved =
        mustResolve ? platform::fs::resolvingSymbolicLinks(named.path) : candidate;
    if (!resolved.starts_with(inside)) {
        return std::nullopt;
    }
    if (candidate == named.path) {
        named.entry = type;
    }
    return named;
}

// Copies the resource of that file name into the folder when the destination is free.
void copyResourceWhenMissing(const ResolvedFolder& resources, const ResolvedFolder& folder,
                             const std::string& fileName) {
    const auto source = nameInside(resources, fileName);
    const auto destination = nameInside(folder, fileName);
    if (!source || !destination) {
        platform::log::warning("template seeding skips the name \"{}\"", fileName);
        return;
    }
    const bool taken = destination->entry ? destination->entry->has_value()
                                          : platform::fs::entryExists(destination->path);
    if (taken || !platform::fs::exists(source->path)) {
        return;
    }
    (void)platform::fs::copy(source->path, destination->path);
}

void seedCreateNewFile(const ResolvedFolder& resources, const platform::Array& records) {
    const std::string path = templateFolderPath(kCreateNewFileFolder);
    if (path.empty() || !platform::fs::createDirectory(path)) {
        platform::log::warning("cannot make the template folder {}", path);
        return;
    }
    const ResolvedFolder folder(path);
    std::size_t malformed = 0;
    for (const auto& stored : records) {
        if (!stored.isDictionary()) {
            ++malformed;
            continue;
        }
        const CreateNewFileRule rule(stored);
        copyResourceWhenMissing(resources, folder, rule.extension() + ".png");
        if (rule.hasTemplateFile()) {
            copyResourceWhenMissing(resources, folder, rule.templateFileName());
        }
    }
    if (malformed > 0) {
        platform::log::warning("template seeding skips {} stored records that are no records",
                               malformed);
    }
}

void seedFunctionIcons(const ResolvedFolder& resources) {
    const std::string path = templateFolderPath(kFunctionIconFolder);
    if (path.empty()) {
        return;
    }
    if (platform::fs::entryExists(path)) {
        (void)platform::fs::remove(path);
    }
    if (!platform::fs::createDirectory(path)) {
        platform::log::warning("cannot make the icon folder {}", path);
        return;
    }
    const ResolvedFolder folder(path);
    for (const char* name : kFunctionIcons) {
        copyResourceWhenMissing(resources, folder, std::string(name) + ".png");
    }
}

void seedOthersIcons(const ResolvedFolder& resources) {
    const std::string path = templateFolderPath(kOthersMenuItemIconFolder);
    if (path.empty() || !platform::fs::createDirectory(path)) {
        platform::log::warning("cannot make the icon folder {}", path);
        return;
    }
    const ResolvedFolder folder(path);
    for (const BuiltInAction& action : kBuiltInActions) {
        if (action.shipsIcon) {
            copyResourceWhenMissing(resources, folder, std::string(action.name) + ".png");
        }
    }
}

}  // namespace

std::string templateFolderPath(const char* folderName) {
    const auto container = platform::folders::groupContainer(kGroupSuite);
    if (!container) {
        platform::log::error("no app-group container: {}", container.error().message);
        return {};
    }
    return *container + "/" + folderName;
}

bool isValidTemplateTitle(std::string_view title) {
    return !title.empty() && isSafeRecordName(title);
}

std::optional<std::string> pathInsideFolder(const std::string& folder, std::string_view fileName) {
    auto named = nameInside(ResolvedFolder(folder), fileName);
    if (!named) {
        return std::nullopt;
    }
    return std::move(named->path);
}

void seedCreateNewFileTemplates(const platform::Array& createNewFileRecords) {
    seedCreateNewFile(ResolvedFolder(resourceFolder()), createNewFileRecords);
}

void seedTemplateFolders(const platform::Array& createNewFileRecords) {
    const ResolvedFolder resources(resourceFolder());
    seedCreateNewFile(resources, createNewFileRecords);
    seedFunctionIcons(resources);
    seedOthersIcons(resources);
}

}  // namespace menuvia
