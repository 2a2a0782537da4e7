// "createNewFile": a new file in a folder, copied from a template of the new-file list. A record
// without an extension asks for the name and the format in a save panel.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/access/grant_keeper.h"
#include "app/action_dictionary.h"
#include "app/app_delegate.h"
#include "app/util/paths.h"
#include "platform/bundle.h"
#include "platform/defaults.h"
#include "platform/folders.h"
#include "platform/fs.h"
#include "platform/log.h"
#include "platform/path.h"
#include "platform/ui/panels.h"
#include "platform/ui/pop_up_button.h"
#include "platform/ui/text_view.h"
#include "platform/workspace.h"
#include "rules/app_group.h"
#include "rules/rule_lists.h"
#include "rules/rule_records.h"
#include "rules/rule_store.h"

namespace menuvia {
namespace {

namespace ui = platform::ui;

constexpr double kFormatPopUpWidth = 225;

// The template file named by a record's display name and an extension, in the template folder.
// Names come from the stored list, which other programs share: one that could lead out of the
// folder is refused, and so is a joined name that would not stay one entry of it.
std::optional<std::string> templatePath(const std::string& displayName,
                                        const std::string& extension) {
    const std::string fileName = displayName + "." + extension;
    if (!isSafeRecordName(displayName) || !isSafeRecordName(extension) ||
        !isSafeRecordName(fileName)) {
        platform::log::warning(
            "createNewFile: refused the template \"{}\" with extension \"{}\": the name would "
            "lead out of the template folder",
            displayName, extension);
        return std::nullopt;
    }
    auto container = platform::folders::groupContainer(kGroupSuite);
    if (!container) {
        platform::log::error("createNewFile: no app-group container: {}",
                             container.error().localizedDescription());
        return std::nullopt;
    }
    const std::string folder = *container + "/" + kCreateNewFileFolder;
    std::string path = platform::path::appendingComponent(folder, fileName);
    if (platform::path::deletingLastComponent(platform::path::standardized(path)) !=
        platform::path::standardized(folder)) {
        platform::log::warning("createNewFile: refused the template {}: it is not in {}", path,
                               folder);
        return std::nullopt;
    }
    return path;
}

// Every extension of the list, disabled records and repeats included, in list order.
std::vector<std::string> formatsOf(const platform::Array& list) {
    std::vector<std::string> formats;
    formats.reserve(9);
    for (const auto& record : list) {
        if (auto extension = CreateNewFileRule(record).extension(); !extension.empty()) {
            formats.push_back(std::move(extension));
        }
    }
    return formats;
}

const platform::Value* firstRecordWithExtension(const platform::Array& list,
                                                const std::string& extension) {
    for (const auto& record : list) {
        if (CreateNewFileRule(record).extension() == extension) {
            return &record;
        }
    }
    return nullptr;
}

std::shared_ptr<ui::View> formatAccessory(const std::vector<std::string>& formats,
                                          AppDelegate& delegate) {
    auto label = std::make_shared<ui::TextView>(ui::Rect{0, 0, 60, 22});
    label->setFont(ui::Font::system(ui::Font::systemFontSize(ui::ControlSize::Regular)));
    label->setEditable(false);
    label->setDrawsBackground(false);
    label->setHorizontallyResizable(true);
    label->setVerticallyResizable(true);
    label->setAlignment(ui::TextAlignment::Right);
    label->setTextColor(ui::Color::named("secondaryLabelColor"));
    label->setString(platform::localizedString("Format:"));

    auto popUp = std::make_shared<ui::PopUpButton>(ui::Rect{63, 0, kFormatPopUpWidth, 25}, false);
    popUp->addItems(formats);
    popUp->setTitle(formats.front());
    popUp->setAutoenablesItems(true);
    popUp->setAction("buttonPressed:");
    popUp->setHandler([&delegate](ui::UiObject& sender) { delegate.buttonPressed(sender); });

    auto container = std::make_shared<ui::View>(ui::Rect{-30, 0, kFormatPopUpWidth + 100, 26});
    container->addSubview(label);
    container->addSubview(popUp);
    return container;
}

// Asks for the new file's name and format; the chosen path, or nothing when cancelled.
std::optional<std::string> askForNewFile(const std::string& folder,
                                         const std::vector<std::string>& formats,
                                         std::shared_ptr<ui::SavePanel>& panelSlot,
                                         AppDelegate& delegate) {
    auto panel = std::make_shared<ui::SavePanel>();
    panelSlot = panel;
    panel->setLevel(1);
    panel->setAllowsOtherFileTypes(false);
    panel->setAllowedFileTypes({});
    panel->setTitle(platform::localizedString("Create New File"));
    panel->setDirectory(folder);
    panel->setNameFieldStringValue(platform::localizedString("untitled"));
    panel->setAllowedFileTypes({formats.front()});
    panel->validateVisibleColumns();
    panel->setAccessoryView(formatAccessory(formats, delegate));
    if (panel->runModal() == ui::kModalResponseCancel) {
        return std::nullopt;
    }
    return panel->url();
}

platform::Date now() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return platform::Date{std::chrono::duration<double>(sinceEpoch).count()};
}

// What a run of the command makes: the new file's path and the template to copy there. Without a
// template (no record matched) the copy fails as the command's failure; a refused record stops
// the command before anything is asked.
struct NewFile {
    std::string path;
    std::optional<std::string> templateFile;
    bool refused = false;
};

NewFile refused() {
    NewFile newFile;
    newFile.refused = true;
    return newFile;
}

NewFile fromTemplate(const std::string& folder, const CreateNewFileRule& rule) {
    auto templateFile = templatePath(rule.displayName(), rule.extension());
    if (!templateFile) {
        return refused();
    }
    return NewFile{uniquePathForPath(folder + "/" + platform::localizedString("untitled") + "." +
                                     rule.extension()),
                   std::move(templateFile)};
}

// Nothing when the person cancels the panel.
std::optional<NewFile> fromSavePanel(const std::string& folder, const platform::Array& list,
                                     std::vector<std::string>& formats,
                                     std::shared_ptr<ui::SavePanel>& panelSlot,
                                     AppDelegate& delegate) {
    formats = formatsOf(list);
    if (formats.empty()) {
        platform::log::warning("createNewFile: no template has a format to offer");
        return refused();
    }
    auto chosenPath = askForNewFile(folder, formats, panelSlot, delegate);
    if (!chosenPath) {
        return std::nullopt;
    }
    const std::string extension = platform::path::extension(*chosenPath);
    const auto* record = firstRecordWithExtension(list, extension);
    if (record == nullptr) {
        return NewFile{*chosenPath, std::nullopt};
    }
    auto templateFile = templatePath(CreateNewFileRule(*record).displayName(), extension);
    if (!templateFile) {
        return refused();
    }
    return NewFile{*chosenPath, std::move(templateFile)};
}

// Copies the template to the new file and shows it; true when the file was made.
bool makeNewFile(const NewFile& newFile, const std::string& folder, bool autoOpen) {
    if (!newFile.templateFile) {
        platform::log::info("createNewFile: no template for {}", newFile.path);
        return false;
    }
    if (auto copied = platform::fs::copy(*newFile.templateFile, newFile.path); !copied) {
        platform::log::info("createNewFile: {}", copied.error().localizedDescription());
        return false;
    }
    platform::fs::AttributeChanges dates;
    dates.creationDate = dates.modificationDate = now();
    (void)platform::fs::setAttributes(newFile.path, dates);
    // Files made on the Desktop are in sight already; a Finder window would only get in the way.
    if (folder != platform::folders::home() + "/Desktop") {
        platform::Workspace::shared().selectFile(newFile.path, folder);
    }
    if (autoOpen) {
        platform::Workspace::shared().openFile(newFile.path);
    }
    return true;
}

}  // namespace

void AppDelegate::createNewFile(const ActionDictionary& action) {
    const auto folder = readString(action, "Path");
    if (!folder) {
        return;
    }
    const bool soundTips = standardDefaults.boolean("soundTipsOfNewFile");
    const platform::Array list = storedWorkingList(standardDefaults, RuleKind::CreateNewFile);
    const auto tag = readInteger(action, "Tag");
    const platform::Value* chosen = tag ? enabledRecordAt(list, *tag) : nullptr;
    if (tag && chosen == nullptr) {
        platform::log::warning("createNewFile: no enabled template at position {}", *tag);
    }

    std::optional<NewFile> newFile = NewFile{};
    if (chosen != nullptr && !CreateNewFileRule(*chosen).hasTemplateFile()) {
        newFile =
            fromSavePanel(*folder, list, createNewFileFormats_, createNewFileSavePanel_, *this);
    } else if (chosen != nullptr) {
        newFile = fromTemplate(*folder, CreateNewFileRule(*chosen));
    }
    if (!newFile) {
        return;
    }
    if (newFile->refused) {
        if (soundTips) {
            playFailureSound();
        }
        return;
    }
    // Access is asked for the folder of the request, also when the panel chose another one:
    // the panel itself opened the folder it chose.
    sharedGrantKeeper->accessFilePath(*folder, true, [&] {
        const bool made = makeNewFile(*newFile, *folder,
                                      standardDefaults.boolean("enableAutoOpenAfterCreateNewFile"));
        if (soundTips) {
            made ? playSuccessSound() : playFailureSound();
        }
    });
}

void AppDelegate::buttonPressed(platform::ui::UiObject& sender) {
    const auto* popUp = dynamic_cast<const ui::PopUpButton*>(&sender);
    if (popUp == nullptr || !createNewFileSavePanel_) {
        return;
    }
    const int index = popUp->indexOfSelectedItem();
    if (index < 0 || static_cast<std::size_t>(index) >= createNewFileFormats_.size()) {
        platform::log::warning("createNewFile: the format pop-up chose no listed format");
        return;
    }
    createNewFileSavePanel_->setAllowedFileTypes(
        {createNewFileFormats_[static_cast<std::size_t>(index)]});
    createNewFileSavePanel_->validateVisibleColumns();
}

}  // namespace menuvia
