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

// Copies the resource of that file name into the folder when the destination is free.
void copyResourceWhenMissing(const std::string& resources, const std::string& folder,
                             const std::string& fileName) {
    const auto source = pathInsideFolder(resources, fileName);
    const auto destination = pathInsideFolder(folder, fileName);
    if (!source || !destination) {
        platform::log::warning("template seeding skips the name \"{}\"", fileName);
        return;
    }
    if (platform::fs::entryExists(*destination) || !platform::fs::exists(*source)) {
        return;
    }
    (void)platform::fs::copy(*source, *destination);
}

void seedCreateNewFile(const std::string& resources, const platform::Array& records) {
    const std::string folder = templateFolderPath(kCreateNewFileFolder);
    if (folder.empty() || !platform::fs::createDirectory(folder)) {
        platform::log::warning("cannot make the template folder {}", folder);
        return;
    }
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

void seedFunctionIcons(const std::string& resources) {
    const std::string folder = templateFolderPath(kFunctionIconFolder);
    if (folder.empty()) {
        return;
    }
    if (platform::fs::entryExists(folder)) {
        (void)platform::fs::remove(folder);
    }
    if (!platform::fs::createDirectory(folder)) {
        platform::log::warning("cannot make the icon folder {}", folder);
        return;
    }
    for (const char* name : kFunctionIcons) {
        copyResourceWhenMissing(resources, folder, std::string(name) + ".png");
    }
}

void seedOthersIcons(const std::string& resources) {
    const std::string folder = templateFolderPath(kOthersMenuItemIconFolder);
    if (folder.empty() || !platform::fs::createDirectory(folder)) {
        platform::log::warning("cannot make the icon folder {}", folder);
        return;
    }
    for (const BuiltInAction& action : kBuiltInActions) {
        if (action.shipsIcon) {
            copyResourceWhenMissing(resources, folder, std::string(action.name) + ".png");
        }
    }
}

// Whether path, fileName in its folder, resolves inside the folder's resolution. A plain name
// in a folder whose links are resolved already resolves to itself unless it is a link, so only
// a link (or the root folder) needs the whole path resolved again: the settings window asks
// this for every record it seeds or shows.
bool resolvesInside(const std::string& path, const std::string& resolvedFolder,
                    std::string_view fileName) {
    const std::string inside = resolvedFolder + "/";
    const std::string candidate = inside + std::string(fileName);
    const bool mustResolve = resolvedFolder == "/" || platform::fs::itemType(candidate) ==
                                                          platform::fs::ItemType::SymbolicLink;
    const std::string resolved =
        mustResolve ? platform::fs::resolvingSymbolicLinks(path) : candidate;
    return resolved.starts_with(inside);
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
    if (folder.empty() || !isValidTemplateTitle(fileName)) {
        return std::nullopt;
    }
    const std::string path = folder + "/" + std::string(fileName);
    const std::string resolvedFolder = platform::fs::resolvingSymbolicLinks(folder);
    if (!resolvesInside(path, resolvedFolder, fileName)) {
        return std::nullopt;
    }
    return path;
}

void seedCreateNewFileTemplates(const platform::Array& createNewFileRecords) {
    seedCreateNewFile(resourceFolder(), createNewFileRecords);
}

void seedTemplateFolders(const platform::Array& createNewFileRecords) {
    const std::string resources = resourceFolder();
    seedCreateNewFile(resources, createNewFileRecords);
    seedFunctionIcons(resources);
    seedOthersIcons(resources);
}

}  // namespace menuvia
