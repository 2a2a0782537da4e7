#pragma once

// The status bar and its items: an item has a title or image, a menu and a visible state.
// A click on an item pops its menu up through the user agent.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/image.h"
#include "platform/ui/menu.h"

namespace platform::ui {

inline constexpr double kVariableStatusItemLength = -1;
inline constexpr double kSquareStatusItemLength = -2;

class StatusItem {
  public:
    explicit StatusItem(double length) : length_(length) {}

    double length() const { return length_; }
    void setLength(double length) { length_ = length; }
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::optional<Image>& image() const { return image_; }
    void setImage(std::optional<Image> image) { image_ = std::move(image); }
    const std::string& toolTip() const { return toolTip_; }
    void setToolTip(std::string tip) { toolTip_ = std::move(tip); }
    const std::shared_ptr<Menu>& menu() const { return menu_; }
    void setMenu(std::shared_ptr<Menu> menu) { menu_ = std::move(menu); }
    bool isVisible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }

    // A person clicks the item: a visible item with a menu pops it up. Returns whether an item
    // of the menu was picked.
    bool click();

  private:
    double length_;
    std::string title_;
    std::optional<Image> image_;
    std::string toolTip_;
    std::shared_ptr<Menu> menu_;
    bool visible_ = true;
};

class StatusBar {
  public:
    // The system's status bar; emptied by a fresh session.
    static StatusBar& system();

    std::shared_ptr<StatusItem> statusItem(double length);
    void removeStatusItem(const StatusItem& item);
    const std::vector<std::shared_ptr<StatusItem>>& items() const { return items_; }
    void clear() { items_.clear(); }

  private:
    std::vector<std::shared_ptr<StatusItem>> items_;
};

}  // namespace platform::ui
