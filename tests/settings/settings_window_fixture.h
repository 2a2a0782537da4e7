#pragma once

// The settings window as MenuviaPro loads it, in one process: the application fixture with the
// factory lists (tests change the ones they need) in memory and in the standard store, the Finder
// extension enabled and its request already shown (tests that concern them change that), and
// helpers to reach the window's tables, cells and buttons.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/runloop.h"
#include "rules/rule_lists.h"
#include "settings/settings_view_controller.h"
#include "settings/settings_window.h"
#include "tests/app/commands/command_fixture.h"

namespace platform::ui {
class Button;
class TableView;
class View;
}  // namespace platform::ui

namespace menuvia::testing {

class SettingsWindowTest : public CommandTest {
  protected:
    SettingsWindowTest();
    ~SettingsWindowTest() override;

    // The factory list of the kind becomes its working list (memory and standard store).
    void useFactoryList(RuleKind kind);
    void useFactoryLists();
    void useList(RuleKind kind, platform::Array records);

    // Loads the window (init and awakeFromNib) without letting the run loop turn.
    void load();
    // Loads it and runs the start and whatever it queued.
    void open();

    SettingsViewController& controller() { return window_->controller(); }
    platform::Array& working(RuleKind kind);
    platform::ui::TableView& table(RuleKind kind);
    static platform::Array published(RuleKind kind);
    static platform::Array stored(RuleKind kind);
    // The first control of type T in the cell, or nullptr.
    template <typename T>
    T* cell(RuleKind kind, const std::string& column, int row) {
        platform::ui::View* view = cellView(kind, column, row);
        return view != nullptr ? view->find<T>() : nullptr;
    }
    platform::ui::View* cellView(RuleKind kind, const std::string& column, int row);

    // From now on the main bundle is a copy of the built one: its folders are folders of its
    // own, its files lead to the built ones (the string table is left out). Returns its path.
    std::filesystem::path useBundleCopy();
    // From now on the main bundle is a copy of the built one whose string table holds these
    // entries ("key" = "value"; lines), so localized texts differ from their keys.
    void useTranslatingBundle(const std::string& strings);

    static std::string templateFolder();
    static std::string othersIconFolder();
    static std::string functionIconFolder();
    // Runs the main loop for this long on the manual clock.
    static void advance(double seconds);

    std::unique_ptr<SettingsWindow> window_;
};

}  // namespace menuvia::testing
