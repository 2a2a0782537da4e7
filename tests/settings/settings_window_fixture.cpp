/*
 * Prepares each settings-window test before its body runs. The extension is marked enabled, its
 * alert is marked shown, and every kind's factory list is put into both the working list and the
 * standard store. load builds the window without turning the run loop, and open also drains what
 * the start queued. The other helpers map a RuleKind to the controller's table outlet and cells
 * and read the stores. They can also point the main bundle at a copy whose en.lproj folder is its
 * own, so a test can supply a string table.
 */
#include "tests/settings/settings_window_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/constants.h"
#include "app/entry.h"
#include "platform/defaults.h"
#include "platform/folders.h"
#include "platform/system_control.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view.h"
#include "settings/template_folders.h"
#include "tests/settings/rule_list_stores.h"

namespace menuvia::testing {

SettingsWindowTest::SettingsWindowTest() {
    platform::system::control::setFinderExtensionEnabled(true);
    setStandard("ShownEnableExtensionAlert", true);
    useFactoryLists();
}

SettingsWindowTest::~SettingsWindowTest() {
    // The window is released in the destructor body, while the base fixture's application it was
    // loaded with still exists.
    window_.reset();
}

// Contents, Resources and en.lproj are real folders in the copy, and every other entry of Contents
// and of Resources is a symlink to the built one, so en.lproj starts empty. create_symlink throws
// if a link already exists, so this can run only once per session root.
std::filesystem::path SettingsWindowTest::useBundleCopy() {
    namespace fs = std::filesystem;
    const fs::path built = MENUVIA_BUNDLE_DIR;
    const fs::path copy = session_.root() / "Copied" / "MenuviaPro.app";
    fs::create_directories(copy / "Contents" / "Resources" / "en.lproj");
    for (const auto& entry : fs::directory_iterator(built / "Contents")) {
        if (entry.path().filename() != "Resources") {
            fs::create_symlink(entry.path(), copy / "Contents" / entry.path().filename());
        }
    }
    for (const auto& entry : fs::directory_iterator(built / "Contents" / "Resources")) {
        if (entry.path().filename() != "en.lproj") {
            fs::create_symlink(entry.path(),
                               copy / "Contents" / "Resources" / entry.path().filename());
        }
    }
    ::setenv("MENUVIA_MAIN_BUNDLE", copy.c_str(), 1);
    return copy;
}

void SettingsWindowTest::useTranslatingBundle(const std::string& strings) {
    const auto copy = useBundleCopy();
    // The temporary stream writes and closes at the end of this statement, before the caller loads
    // anything.
    std::ofstream(copy / "Contents" / "Resources" / "en.lproj" / "Localizable.strings") << strings;
}

platform::Array& SettingsWindowTest::working(RuleKind kind) {
    return workingList(app(), kind);
}

void SettingsWindowTest::useList(RuleKind kind, platform::Array records) {
    // The records are copied into the in-memory list and then moved into the standard store, so
    // both start equal.
    working(kind) = records;
    setStandard(ruleListInfo(kind).key, platform::Value(std::move(records)));
}

void SettingsWindowTest::useFactoryList(RuleKind kind) {
    const auto* factory = defaultPreferences()[ruleListInfo(kind).key].array();
    // A kind with no factory list gets an empty list in both places.
    useList(kind, factory != nullptr ? *factory : platform::Array());
}

void SettingsWindowTest::useFactoryLists() {
    for (const auto kind : {RuleKind::CreateNewFile, RuleKind::CopyFilesTo, RuleKind::CommonPath,
                            RuleKind::CustomIcon, RuleKind::Others}) {
        useFactoryList(kind);
    }
}

void SettingsWindowTest::load() {
    window_ = SettingsWindow::load(app());
}

void SettingsWindowTest::open() {
    load();
    drain();
}

platform::ui::TableView& SettingsWindowTest::table(RuleKind kind) {
    // Dereferences the controller's outlets, so the window must already be loaded.
    auto& c = controller();
    switch (kind) {
        case RuleKind::CreateNewFile:
            return *c.createNewFileTableView;
        case RuleKind::CopyFilesTo:
            return *c.copyFilesToTableView;
        case RuleKind::CommonPath:
            return *c.commonPathTableView;
        case RuleKind::CustomIcon:
            return *c.customIconTableView;
        case RuleKind::Others:
            break;
    }
    // Others, and any value outside the listed cases, fall through to the Others table.
    return *c.othersTableView;
}

platform::ui::View* SettingsWindowTest::cellView(RuleKind kind, const std::string& column,
                                                 int row) {
    return table(kind).viewAt(column, row);
}

platform::Array SettingsWindowTest::published(RuleKind kind) {
    return publishedList(kind);
}

platform::Array SettingsWindowTest::stored(RuleKind kind) {
    return storedList(kind);
}

std::string SettingsWindowTest::templateFolder() {
    return templateFolderPath(kCreateNewFileFolder);
}
std::string SettingsWindowTest::othersIconFolder() {
    return templateFolderPath(kOthersMenuItemIconFolder);
}
std::string SettingsWindowTest::functionIconFolder() {
    return templateFolderPath(kFunctionIconFolder);
}

void SettingsWindowTest::advance(double seconds) {
    // The predicate never succeeds, so the loop always runs the full duration.
    platform::RunLoop::main().runUntil([] { return false; }, platform::Seconds(seconds));
}

}  // namespace menuvia::testing
