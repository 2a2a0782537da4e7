#pragma once

// The settings window's layout: the nine tab buttons over a tab view with the five rule tables,
// their add, remove and reset buttons, the switches bound to their standard-store keys, the
// option pop-ups, the help and link buttons. Loading it makes the settings controller, connects
// its outlets and actions and tells it the layout is loaded (awakeFromNib), as the main
// interface file does when the application starts.

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::ui {
class View;
}

namespace menuvia {

class AppDelegate;
class SettingsViewController;

class SettingsWindow {
  public:
    ~SettingsWindow();
    SettingsWindow(const SettingsWindow&) = delete;
    SettingsWindow& operator=(const SettingsWindow&) = delete;

    // Builds the view into the delegate's preferences window (which loadMainInterface made).
    static std::unique_ptr<SettingsWindow> load(AppDelegate& delegate);

    SettingsViewController& controller() const { return *controller_; }
    platform::ui::View& view() const { return *view_; }

  private:
    SettingsWindow() = default;
    std::unique_ptr<SettingsViewController> controller_;
    std::shared_ptr<platform::ui::View> view_;
    std::vector<std::uint64_t> observers_;
};

}  // namespace menuvia
