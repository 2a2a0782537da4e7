// Adding records through open panels: template files, folders to copy to, common paths, custom
// icons and applications to open in; and choosing the folder of a copy-to record.

#include <span>

#include "app/app_delegate.h"
#include "platform/bundle.h"
#include "platform/defaults.h"
#include "platform/folders.h"
#include "platform/fs.h"
#include "platform/image.h"
#include "platform/log.h"
#include "platform/path.h"
#include "platform/text.h"
#include "platform/ui/application.h"
#include "platform/ui/panels.h"
#include "platform/ui/table_view.h"
#include "platform/workspace.h"
#include "rules/home_relative_path.h"
#include "rules/rule_records.h"
#include "rules/rule_store.h"
#include "settings/settings_view_controller.h"
#include "settings/template_files.h"
#include "settings/template_folders.h"

namespace menuvia {
namespace {

// Open-panel settings per rule kind: whether files or folders may be chosen, the extensions passed
// to setAllowedFileTypes, and the defaults key that remembers the last folder chosen from.
struct AddPanelSetup {
    bool files;
    bool folders;
    std::vector<std::string> types;
    const char* startFolderKey;
};

AddPanelSetup addPanelSetup(RuleKind kind) {
    switch (kind) {
        case RuleKind::CreateNewFile:
            return {true, false, {}, "prePathOfCreateNewFile"};
        case RuleKind::CopyFilesTo:
            return {false, true, {}, "prePathOfSendFilesTo"};
        case RuleKind::CommonPath:
            return {false, true, {}, "prePathOfCommonPath"};
        case RuleKind::CustomIcon:
        // CustomIcon and Others both fall through to the picture setup below: PNG files, starting
        // from the custom-icon key. addWithPanel is called only for the four other kinds;
        // addOpenInApp builds its own panel.
        case RuleKind::Others:
            break;
    }
    return {true, false, {"png"}, "prePathOfCustomIcon"};
}

// The desktop under the users folder, named by the login name, used when no start folder is
// remembered and as selectPath's start.
std::string realDesktop() {
    return platform::folders::usersFolder() + "/" + platform::folders::loginName() + "/Desktop";
}

std::string fileName(const std::string& path) {
    return platform::path::lastComponent(path);
}

// The name without its last extension, and that extension ("" when there is none).
std::pair<std::string, std::string> splitExtension(const std::string& name) {
    // A dot at position 0 marks a hidden name, not an extension: ".profile" stays whole,
    // "report.tar.gz" splits into "report.tar" and "gz", and "a." into "a" and "".
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) {
        return {name, ""};
    }
    return {name.substr(0, dot), name.substr(dot + 1)};
}

// Copies the chosen template into the folder under its own name. The copy is made beside the
// destination first and renamed over it, so a failed copy leaves an older template whole. A
// chosen file that is the destination itself is already in place. A name that a record uses
// for its icon is refused, or the template would stand in for that icon; so is a name that is
// not UTF-8, which the store would keep otherwise than the file.
bool installTemplate(const std::string& chosen, const std::string& folder,
                     const platform::Array& list) {
    // The name must stay inside the folder, be UTF-8 and not be an icon name before the file
    // itself is compared or read.
    const std::string name = fileName(chosen);
    const auto destination = pathInsideFolder(folder, name);
    if (!destination) {
        platform::log::warning("template \"{}\" not added: its name leaves the folder", chosen);
        return false;
    }
    if (!platform::isValidUtf8(name)) {
        platform::log::warning("template \"{}\" not added: its name is not UTF-8", chosen);
        return false;
    }
    if (isIconName(list, name)) {
        platform::log::warning("template \"{}\" not added: \"{}\" is the icon of a template",
                               chosen, name);
        return false;
    }
    // Comparing with links resolved catches a chosen file that already is the destination, which
    // would otherwise be read and written over itself; that case counts as added, so the caller
    // still appends a record.
    if (platform::fs::resolvingSymbolicLinks(chosen) ==
        platform::fs::resolvingSymbolicLinks(*destination)) {
        return true;
    }
    // Anything but a plain file is refused before reading.
    if (platform::fs::itemType(chosen) != platform::fs::ItemType::File) {
        platform::log::warning("template \"{}\" not added: not a plain file", chosen);
        return false;
    }
    const auto contents = platform::fs::readFile(chosen);
    if (!contents) {
        platform::log::warning("template \"{}\" not added: {}", chosen, contents.error().message);
        return false;
    }
    // A read or write failure is logged with the library's message and no record is added.
    if (const auto written = platform::fs::writeFile(*destination, *contents); !written) {
        platform::log::warning("template \"{}\" not added: {}", chosen, written.error().message);
        return false;
    }
    return true;
}

// The TIFF form of the picture in the file; nothing when the file holds no picture.
std::optional<platform::Data> tiffOfImageFile(const std::string& path) {
    // Each failing stage (read, decode, encode) yields nothing, so addChosen logs the file as
    // holding no picture whatever the cause.
    const auto contents = platform::fs::readFile(path);
    if (!contents) {
        return std::nullopt;
    }
    const auto bitmap = platform::decodeImage(std::span(*contents));
    if (!bitmap) {
        return std::nullopt;
    }
    auto tiff = platform::encodeImage(*bitmap, platform::ImageFormat::TIFF);
    if (!tiff) {
        return std::nullopt;
    }
    return platform::Data(std::move(*tiff));
}

// Where an added application goes: in front of the first Services row, or at the end.
std::size_t openInInsertionIndex(const platform::Array& others) {
    // Returns the first Services row; with none, or an empty list, it returns the size, so
    // insertion appends. Example: rows app, app, service, service give index 2.
    for (std::size_t i = 0; i < others.size(); ++i) {
        if (OthersRule(others[i]).isServiceRow()) {
            return i;
        }
    }
    return others.size();
}

void writeApplicationIcon(const std::string& application, const std::string& action) {
    // The icon file is named after the record's action, not the application's file name.
    const auto path =
        pathInsideFolder(templateFolderPath(kOthersMenuItemIconFolder), action + ".png");
    if (!path) {
        platform::log::warning("no icon for \"{}\": the name leaves the icon folder", action);
        return;
    }
    // A failed removal is ignored; the write below then decides what remains at the path.
    if (platform::fs::entryExists(*path)) {
        (void)platform::fs::remove(*path);
    }
    const auto icon = platform::Workspace::shared().iconForFile(application);
    const auto bitmap = platform::decodeImage(std::span(icon));
    const auto png =
        bitmap ? platform::encodeImage(*bitmap, platform::ImageFormat::PNG) : std::nullopt;
    // A failed conversion and a failed write end in the same warning; the record already inserted
    // by addOpenInApp stays either way.
    if (!png || !platform::fs::writeFile(*path, platform::Data(png->begin(), png->end()))) {
        platform::log::warning("no icon written for \"{}\"", action);
    }
}

}  // namespace

void SettingsViewController::addWithPanel(RuleKind kind) {
    const AddPanelSetup setup = addPanelSetup(kind);
    auto panel = std::make_shared<platform::ui::OpenPanel>();
    panel->setCanChooseFiles(setup.files);
    panel->setCanChooseDirectories(setup.folders);
    panel->setCanCreateDirectories(setup.folders);
    // Hidden files show and several items can be picked at once; addChosen makes one record per
    // item.
    panel->setShowsHiddenFiles(true);
    panel->setAllowsMultipleSelection(true);
    panel->setAllowedFileTypes(setup.types);
    const auto start = appDelegate_.standardDefaults.string(setup.startFolderKey);
    // A remembered folder that is missing or empty falls back to the desktop.
    panel->setDirectory(start && !start->empty() ? *start : realDesktop());
    platform::ui::OpenPanel* shown = panel.get();
    // The chosen URLs are read only on OK; a cancel adds nothing and leaves the remembered folder
    // unchanged.
    panel->begin([this, kind, shown](platform::ui::ModalResponse response) {
        if (response == platform::ui::kModalResponseOK) {
            addChosen(kind, shown->urls());
        }
    });
}

void SettingsViewController::addChosen(RuleKind kind, const std::vector<std::string>& paths) {
    if (paths.empty()) {
        return;
    }
    // Records are appended to the kind's working list in place; storeReloadPublish writes it out
    // once after the loop.
    platform::Array& list = parts(kind).workingList;
    // Computed for every kind but used only by CreateNewFile.
    const std::string folder = templateFolderPath(kCreateNewFileFolder);
    for (const auto& path : paths) {
        const std::string name = fileName(path);
        switch (kind) {
            case RuleKind::CreateNewFile:
                // A template record is added only when its file could be installed; title and
                // extension come from the chosen name, e.g. "Notes.md" gives "Notes" and "md".
                if (installTemplate(path, folder, list)) {
                    const auto [title, extension] = splitExtension(name);
                    list.push_back(CreateNewFileRule::added(title, extension));
                }
                break;
            case RuleKind::CopyFilesTo:
                // Folder kinds store the chosen path made home-relative; the same folder chosen
                // twice makes two records.
                list.push_back(CopyFilesToRule::added(homeRelativePath(path)));
                break;
            case RuleKind::CommonPath:
                list.push_back(CommonPathRule::make(homeRelativePath(path), ""));
                break;
            case RuleKind::CustomIcon:
                if (auto tiff = tiffOfImageFile(path)) {
                    list.push_back(CustomIconRule::added(std::move(*tiff), name));
                } else {
                    platform::log::warning("custom icon \"{}\" not added: no picture", path);
                }
                break;
            case RuleKind::Others:
                break;
        }
    }
    // The parent of the first chosen path becomes the next start folder, even when every item in
    // the batch was refused.
    appDelegate_.standardDefaults.set(addPanelSetup(kind).startFolderKey,
                                      platform::path::deletingLastComponent(paths.front()));
    storeReloadPublish(kind, true);
}

void SettingsViewController::addCreateNewFileRule(platform::ui::UiObject& sender) {
    (void)sender;
    addWithPanel(RuleKind::CreateNewFile);
}
void SettingsViewController::addSendFilesToRule(platform::ui::UiObject& sender) {
    (void)sender;
    addWithPanel(RuleKind::CopyFilesTo);
}
void SettingsViewController::addCommonPathRule(platform::ui::UiObject& sender) {
    (void)sender;
    addWithPanel(RuleKind::CommonPath);
}
void SettingsViewController::addCustomIconRule(platform::ui::UiObject& sender) {
    (void)sender;
    addWithPanel(RuleKind::CustomIcon);
}

void SettingsViewController::addOpenInApp(platform::ui::UiObject& sender) {
    (void)sender;
    auto panel = std::make_shared<platform::ui::OpenPanel>();
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(false);
    panel->setCanCreateDirectories(false);
    panel->setShowsHiddenFiles(true);
    panel->setAllowsMultipleSelection(false);
    panel->setAllowedFileTypes({"app"});
    panel->setDirectory(platform::folders::applications());
    panel->setTreatsFilePackagesAsDirectories(false);
    panel->setPrompt(platform::localizedString("OK"));
    platform::ui::OpenPanel* shown = panel.get();
    const auto completion = [this, shown](platform::ui::ModalResponse response) {
        const auto chosen = shown->url();
        if (response != platform::ui::kModalResponseOK || !chosen) {
            return;
        }
        // The record's name is the application's file name without its extension, e.g.
        // "Editor.app" gives "Editor"; the action derived from that record names the icon file.
        const std::string name = splitExtension(fileName(*chosen)).first;
        platform::Value record = OthersRule::addedApplication(name);
        const std::string action = OthersRule(record).action();
        // This edits the app delegate's othersList directly, not a working list from parts().
        platform::Array& others = *appDelegate_.othersList;
        others.insert(others.begin() + static_cast<std::ptrdiff_t>(openInInsertionIndex(others)),
                      std::move(record));
        writeApplicationIcon(*chosen, action);
        storeWorkingList(appDelegate_.standardDefaults, RuleKind::Others, others, Synchronize::No);
        setOthersToSettings();
        if (othersTableView) {
            othersTableView->reloadData();
        }
    };
    // With a main window the panel runs as a sheet on it; otherwise it runs on its own with the
    // same completion.
    if (platform::ui::Window* main = platform::ui::Application::shared().mainWindow()) {
        panel->beginSheetModalForWindow(*main, completion);
    } else {
        panel->begin(completion);
    }
}

void SettingsViewController::selectPath(platform::ui::UiObject& sender) {
    // The button's tag carries the table row it belongs to.
    const std::int64_t row = sender.tag();
    if (recordAt(RuleKind::CopyFilesTo, row, "folder choice") == nullptr) {
        return;
    }
    auto panel = std::make_shared<platform::ui::OpenPanel>();
    panel->setCanChooseFiles(false);
    panel->setCanChooseDirectories(true);
    panel->setCanCreateDirectories(true);
    panel->setAllowsMultipleSelection(false);
    panel->setDirectory(realDesktop());
    platform::ui::OpenPanel* shown = panel.get();
    panel->begin([this, row, shown](platform::ui::ModalResponse response) {
        const auto chosen = shown->url();
        // The row is looked up again here because the panel completes later; a row that no longer
        // resolves by then is left alone.
        platform::Value* record = recordAt(RuleKind::CopyFilesTo, row, "folder choice");
        if (response != platform::ui::kModalResponseOK || !chosen || record == nullptr) {
            return;
        }
        // The folder is stored as chosen, not made home-relative as addChosen does for copy-to
        // folders, and the display name is emptied.
        record->set("realPath", *chosen);
        record->set("displayName", "");
        storeReloadPublish(RuleKind::CopyFilesTo, true);
    });
}

}  // namespace menuvia
