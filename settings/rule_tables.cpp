// The settings controller as data source and delegate of the five rule tables: every cell is
// built anew from the working list's record at each request.

#include <array>
#include <charconv>
#include <span>

#include "app/action_dictionary.h"
#include "app/app_delegate.h"
#include "app/global/global.h"
#include "app/util/formatting.h"
#include "platform/bundle.h"
#include "platform/folders.h"
#include "platform/fs.h"
#include "platform/image.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/pop_up_button.h"
#include "platform/ui/text_field.h"
#include "platform/workspace.h"
#include "rules/home_relative_path.h"
#include "rules/rule_records.h"
#include "settings/settings_view_controller.h"
#include "settings/template_folders.h"

namespace menuvia {
namespace {

using platform::ui::Button;
using platform::ui::ImageView;
using platform::ui::Rect;
using platform::ui::TextField;
using platform::ui::View;

// Matches the 30-point height of container, so each cell fills its row.
constexpr double kRowHeight = 30.0;

// An empty 200 x 30 view. It holds each built control, and it is also returned alone for unknown
// columns and for rows with no record.
std::shared_ptr<View> container() {
    return std::make_shared<View>(Rect{{0, 0}, {200, 30}});
}

std::shared_ptr<View> holding(std::shared_ptr<View> control) {
    auto cell = container();
    cell->addSubview(std::move(control));
    return cell;
}

// A borderless field with no background. A tag below zero is not set, which the read-only path
// cells use by passing -1.
std::shared_ptr<TextField> textField(Rect frame, std::string text, bool editable, int tag) {
    auto field = std::make_shared<TextField>(frame);
    field->setBezeled(false);
    field->setDrawsBackground(false);
    field->setEditable(editable);
    field->setStringValue(std::move(text));
    if (tag >= 0) {
        field->setTag(tag);
    }
    return field;
}

// Editable and tagged with its row. controlTextShouldEndEditing uses the identifier to find the
// list and the tag to find the row, so both must agree with the mapping there.
std::shared_ptr<TextField> titleField(Rect frame, std::string text, int row, const char* identifier,
                                      platform::ui::TextFieldDelegate* delegate) {
    auto field = textField(frame, std::move(text), true, row);
    field->setDelegate(delegate);
    field->setIdentifier(identifier);
    return field;
}

// The tag carries the row that checkboxClicked looks up, and the action string names the handler.
// A missing frame becomes an empty Rect.
std::shared_ptr<Button> checkbox(std::optional<Rect> frame, bool on, int row,
                                 platform::ui::ActionTarget* target, const char* action) {
    auto box = Button::checkbox("", frame.value_or(Rect{}));
    box->setState(on ? platform::ui::ControlState::On : platform::ui::ControlState::Off);
    box->setTag(row);
    box->setTarget(target);
    box->setAction(action);
    return box;
}

// The image may be absent, which leaves an empty image view in the cell.
std::shared_ptr<View> imageCell(Rect frame, std::optional<platform::ui::Image> image) {
    auto view = std::make_shared<ImageView>(frame);
    view->setImage(std::move(image));
    return holding(std::move(view));
}

// An image of data in a format the platform reads; its size from the headers (0 x 0 when the
// data is no image).
platform::ui::Image imageFromData(const platform::Data& data) {
    // The image is named "data" and keeps every byte as its representation.
    platform::ui::Image image;
    image.name = "data";
    image.representation = data;
    if (const auto properties = platform::readImageProperties(std::span(data))) {
        image.size = {static_cast<double>(properties->width),
                      static_cast<double>(properties->height)};
    }
    return image;
}

// The application's named image: a resource image of that name.
std::optional<platform::ui::Image> namedImage(const std::string& name) {
    // The resource path is only checked for existence. The image carries just the name, and an
    // empty name never matches.
    if (name.empty()) {
        return std::nullopt;
    }
    const auto path = platform::Bundle::main().pathForImageResource(name);
    if (!path) {
        return std::nullopt;
    }
    platform::ui::Image image;
    image.name = name;
    return image;
}

// Only a regular file is used; anything else, or a missing path, gives no image. The image is
// named by its path.
std::optional<platform::ui::Image> fileImage(const std::optional<std::string>& path) {
    if (!path || platform::fs::itemType(*path) != platform::fs::ItemType::File) {
        return std::nullopt;
    }
    platform::ui::Image image;
    image.name = *path;
    return image;
}

// Empty icon data gives no image; otherwise the icon is decoded and sized like any data image.
std::optional<platform::ui::Image> workspaceIcon(const std::string& path) {
    const auto data = platform::Workspace::shared().iconForFile(path);
    if (data.empty()) {
        return std::nullopt;
    }
    auto image = imageFromData(data);
    image.name = path;
    return image;
}

// A title the user typed is shown as stored; any other stored title is treated as a localization
// key.
std::string localizedUnlessModified(const std::string& stored, bool modified) {
    return modified ? stored : platform::localizedString(stored);
}

// A stored display name wins. An empty one falls back to the localized name of the folder at the
// absolute form of the path.
std::string folderTitle(const std::string& displayName, const std::string& realPath) {
    if (!displayName.empty()) {
        return displayName;
    }
    return localizedFolderName(absolutePathFromHomeRelative(realPath));
}

// Tried in order: a user-typed title as it is, then an "Open in " title built from the name by
// Global, then the stored name localized.
std::string commandTitle(const OthersRule& rule) {
    if (rule.nameModified()) {
        return rule.displayName();
    }
    if (rule.displayName().starts_with(OthersRule::kOpenInPrefix)) {
        return Global::getOpenInDisplayNameWithAction(rule.displayName());
    }
    return platform::localizedString(rule.displayName());
}

// The service rows and three compress or decompress actions get read-only title fields.
bool hasFixedTitle(const std::string& action) {
    return isServiceAction(action) || action == "Compressed to 7z By Crateon" ||
           action == "Compressed to zip By Crateon" ||
           action == "Decompress to the current folder By Crateon";
}

// Maps actions to icon names: any action containing one name, and any ending with one suffix,
// share a single icon; every other action is its own image name.
std::string commandIconName(const std::string& action) {
    if (action.find("Glimpsa") != std::string::npos) {
        return "Glimpsa";
    }
    if (action.ends_with("By Crateon")) {
        return "CrateonLogo";
    }
    return action;
}

// A side in whole points: the nearest whole number, a tie going to the even one.
std::string wholeNumber(double value) {
    // Room for the widest double written out in full.
    std::array<char, 320> text{};
    // Fixed notation with precision 0 writes no fraction or point: 31.6 gives "32".
    const auto result =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 0);
    return std::string(text.data(), result.ptr);
}

// An icon of 32 by 16 points gives "32 x 16".
std::string sizeText(const platform::ui::Image& image) {
    return wholeNumber(image.size.width) + " x " + wholeNumber(image.size.height);
}

}  // namespace

// The row count is the working list's size. Cell builders still check each row through recordAt.
int SettingsViewController::numberOfRows(platform::ui::TableView& table) {
    return static_cast<int>(parts(kindShownBy(table)).workingList.size());
}

// Every row gets the same height, whatever the table or row.
double SettingsViewController::heightOfRow(platform::ui::TableView& table, int row) {
    (void)table;
    (void)row;
    return kRowHeight;
}

// Picks the builder by the kind the table shows; Others leaves the switch and reaches the call
// after it.
std::shared_ptr<View> SettingsViewController::viewForColumn(platform::ui::TableView& table,
                                                            const platform::ui::TableColumn& column,
                                                            int row) {
    switch (kindShownBy(table)) {
        case RuleKind::CreateNewFile:
            return tableViewForCreateNewFile(column.identifier, row);
        case RuleKind::CopyFilesTo:
            return tableViewForCopyTo(column.identifier, row);
        case RuleKind::CommonPath:
            return tableViewForCommonPath(column.identifier, row);
        case RuleKind::CustomIcon:
            return tableViewForCustomIcon(column.identifier, row);
        case RuleKind::Others:
            break;
    }
    return tableViewForOthers(column.identifier, row);
}

// A row with no record gives an empty container. For the icon, three sources are tried in order: a
// resource image named by the extension, then "<extension>.png" in the template folder, then the
// workspace icon of the template file itself. For "txt" with the name "Memo", that is "txt", then
// "txt.png", then "Memo.txt".
std::shared_ptr<View> SettingsViewController::tableViewForCreateNewFile(const std::string& column,
                                                                        int row) {
    const platform::Value* stored = recordAt(RuleKind::CreateNewFile, row, nullptr);
    if (stored == nullptr) {
        return container();
    }
    const CreateNewFileRule rule(*stored);
    if (column == "Extension") {
        return holding(textField({{0, 0}, {300, 23}}, rule.extension(), false, row));
    }
    if (column == "NewFileDisplayName") {
        return holding(titleField({{0, 0}, {500, 23}},
                                  localizedUnlessModified(rule.displayName(), rule.modified()), row,
                                  "NewFileDisplayName", this));
    }
    if (column == "Enable") {
        return holding(checkbox(Rect{{1, 5}, {20, 20}}, rule.enable(), row, this,
                                "OnOffcheckedStateChangedOfCreateNewFile:"));
    }
    if (column == "NewFileIcon") {
        const std::string folder = templateFolderPath(kCreateNewFileFolder);
        auto image = namedImage(rule.extension());
        if (!image) {
            image = fileImage(pathInsideFolder(folder, rule.extension() + ".png"));
        }
        if (!image) {
            if (const auto path = pathInsideFolder(folder, rule.templateFileName())) {
                image = workspaceIcon(*path);
            }
        }
        return imageCell({{8, 1}, {28, 28}}, std::move(image));
    }
    if (column == "EnableMainMenu") {
        return holding(checkbox(Rect{{30, 5}, {20, 20}}, rule.enableMainMenu(), row, this,
                                "OnOffEnableMainMenuStateChangedOfCreateNewFile:"));
    }
    return container();
}

// The title cell uses the identifier "Note", which controlTextShouldEndEditing maps to Copy Files
// To. The path is shown home-relative and cannot be edited.
std::shared_ptr<View> SettingsViewController::tableViewForCopyTo(const std::string& column,
                                                                 int row) {
    const platform::Value* stored = recordAt(RuleKind::CopyFilesTo, row, nullptr);
    if (stored == nullptr) {
        return container();
    }
    const CopyFilesToRule rule(*stored);
    if (column == "DisplayName") {
        return holding(titleField({{0, 0}, {300, 23}},
                                  folderTitle(rule.displayName(), rule.realPath()), row, "Note",
                                  this));
    }
    if (column == "realPath") {
        return holding(
            textField({{0, 0}, {500, 23}}, homeRelativePath(rule.realPath()), false, -1));
    }
    if (column == "Enable") {
        // The checkbox is the cell itself: the table gives it the whole cell.
        return checkbox(std::nullopt, rule.enable(), row, this,
                        "OnOffcheckedStateChangedOfCopyTo:");
    }
    if (column == "SendFileIcon") {
        return imageCell({{11, 1}, {28, 28}},
                         workspaceIcon(absolutePathFromHomeRelative(rule.realPath())));
    }
    return container();
}

// The title, path and icon follow the same rules as Copy Files To. This table has no checkbox
// column.
std::shared_ptr<View> SettingsViewController::tableViewForCommonPath(const std::string& column,
                                                                     int row) {
    const platform::Value* stored = recordAt(RuleKind::CommonPath, row, nullptr);
    if (stored == nullptr) {
        return container();
    }
    const CommonPathRule rule(*stored);
    if (column == "commonPathDisplayName") {
        return holding(titleField({{0, 0}, {300, 23}},
                                  folderTitle(rule.displayName(), rule.realPath()), row,
                                  "commonPathDisplayName", this));
    }
    if (column == "realPath") {
        return holding(
            textField({{0, 0}, {500, 23}}, homeRelativePath(rule.realPath()), false, -1));
    }
    if (column == "commonPathIcon") {
        return imageCell({{11, 1}, {28, 28}},
                         workspaceIcon(absolutePathFromHomeRelative(rule.realPath())));
    }
    return container();
}

// The picture and the size text are both decoded from the same stored data.
std::shared_ptr<View> SettingsViewController::tableViewForCustomIcon(const std::string& column,
                                                                     int row) {
    const platform::Value* stored = recordAt(RuleKind::CustomIcon, row, nullptr);
    if (stored == nullptr) {
        return container();
    }
    const CustomIconRule rule(*stored);
    if (column == "CustomIconName") {
        return holding(titleField({{0, 0}, {300, 23}},
                                  localizedUnlessModified(rule.displayName(), rule.modified()), row,
                                  "CustomIconName", this));
    }
    if (column == "Icon") {
        return imageCell({{8, 1}, {28, 28}}, imageFromData(rule.icon()));
    }
    if (column == "Enable") {
        return holding(checkbox(Rect{{1, 5}, {20, 20}}, rule.enable(), row, this,
                                "OnOffcheckedStateChangedOfCustomIcon:"));
    }
    if (column == "Size") {
        auto field =
            textField({{0, 0}, {100, 23}}, sizeText(imageFromData(rule.icon())), false, -1);
        field->setAlignment(platform::ui::TextAlignment::Center);
        return holding(std::move(field));
    }
    return container();
}

// Titles of fixed-title actions cannot be edited. The icon comes from commandIconName, with a
// fallback to a PNG in the others icon folder. A service row's box is disabled and drawn On
// whatever its stored flag, which matches checkboxClicked ignoring those rows. The Option cell
// places the controller's own controls, not copies of them, for the listed actions.
std::shared_ptr<View> SettingsViewController::tableViewForOthers(const std::string& column,
                                                                 int row) {
    const platform::Value* stored = recordAt(RuleKind::Others, row, nullptr);
    if (stored == nullptr) {
        return container();
    }
    const OthersRule rule(*stored);
    const std::string action = rule.action();
    if (column == "OthersDisplayName") {
        auto field =
            titleField({{0, 0}, {300, 23}}, commandTitle(rule), row, "OthersDisplayName", this);
        if (hasFixedTitle(action)) {
            field->setEditable(false);
        }
        return holding(std::move(field));
    }
    if (column == "OthersIcon") {
        const std::string name = commandIconName(action);
        auto image = namedImage(name);
        if (!image) {
            image = fileImage(
                pathInsideFolder(templateFolderPath(kOthersMenuItemIconFolder), name + ".png"));
        }
        return imageCell({{20, 5}, {20, 20}}, std::move(image));
    }
    if (column == "OthersEnable") {
        auto box = checkbox(Rect{{1, 5}, {20, 20}}, rule.enable(), row, this,
                            "OnOffcheckedStateChangedOfOthers:");
        if (rule.isServiceRow()) {
            box->setEnabled(false);
            box->setState(platform::ui::ControlState::On);
        }
        return holding(std::move(box));
    }
    if (column == "Option") {
        auto cell = container();
        // Matched by exact Action. An action not listed here, or a control that is not set, leaves
        // the cell empty.
        const std::vector<std::pair<const char*, std::shared_ptr<View>>> borrowed{
            {"Cut", popUpButtonOfCut},
            {"Delete directly", popUpButtonOfDirectDelete},
            {"Open in Terminal", popUpButtonOfOpeninTerminal},
            {"Open in iTerm2", popUpButtonOfOpeniTerm2},
            {"Change to QR Code", helpButtonAboutService1},
            {"Translate by Google", helpButtonAboutService2},
            {"Translate by Baidu", helpButtonAboutService3},
        };
        for (const auto& [name, control] : borrowed) {
            if (action == name && control) {
                cell->addSubview(control);
            }
        }
        return cell;
    }
    return container();
}

}  // namespace menuvia
