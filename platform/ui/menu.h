#pragma once

// Menus and menu items. A menu pops up at a location and is tracked until it closes: the
// installed user agent picks an item or none, and the picked item's action is sent before the
// pop-up returns.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "platform/ui/object.h"
#include "platform/ui/prompt.h"
#include "platform/value.h"

namespace platform::ui {

class Menu;
class View;

class MenuItem : public UiObject {
  public:
    explicit MenuItem(std::string title = {}, std::string action = {},
                      std::string keyEquivalent = {});
    ~MenuItem() override;
    static std::shared_ptr<MenuItem> separator();

    bool isSeparator() const { return separator_; }
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::string& keyEquivalent() const { return keyEquivalent_; }
    void setKeyEquivalent(std::string key) { keyEquivalent_ = std::move(key); }

    const std::optional<Image>& image() const { return image_; }
    void setImage(std::optional<Image> image) { image_ = std::move(image); }
    ControlState state() const { return state_; }
    void setState(ControlState state) { state_ = state; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    const Value& representedObject() const { return represented_; }
    void setRepresentedObject(Value value) { represented_ = std::move(value); }

    ActionTarget* target() const { return binding_.target(); }
    void setTarget(ActionTarget* target) { binding_.setTarget(target); }
    const std::string& action() const { return binding_.action(); }
    void setAction(std::string action) { binding_.setAction(std::move(action)); }
    void setHandler(ActionHandler handler) { binding_.setHandler(std::move(handler)); }
    bool canSendAction() const { return binding_.canSend(); }
    bool sendAction() { return binding_.send(*this); }

    const std::shared_ptr<Menu>& submenu() const { return submenu_; }
    void setSubmenu(std::shared_ptr<Menu> submenu);
    bool hasSubmenu() const { return submenu_ != nullptr; }

    // The menu that holds the item.
    Menu* menu() const { return menu_; }

  private:
    friend class Menu;
    std::string title_;
    std::string keyEquivalent_;
    bool separator_ = false;
    std::optional<Image> image_;
    ControlState state_ = ControlState::Off;
    bool enabled_ = true;
    bool hidden_ = false;
    Value represented_;
    ActionBinding binding_;
    std::shared_ptr<Menu> submenu_;
    Menu* menu_ = nullptr;
};

class Menu : public Prompt {
  public:
    explicit Menu(std::string title = {});
    ~Menu() override;

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    bool autoenablesItems() const { return autoenables_; }
    void setAutoenablesItems(bool autoenables) { autoenables_ = autoenables; }

    const std::vector<std::shared_ptr<MenuItem>>& items() const { return items_; }
    int numberOfItems() const { return static_cast<int>(items_.size()); }
    MenuItem* itemAt(int index) const;
    // Adds the item at the end; an item already in a menu is not added (logged).
    MenuItem& addItem(std::shared_ptr<MenuItem> item);
    MenuItem& addItem(std::string title, std::string action = {}, std::string keyEquivalent = {});
    MenuItem& insertItem(std::shared_ptr<MenuItem> item, int index);
    void removeItemAt(int index);
    void removeAllItems();
    int indexOfItem(const MenuItem& item) const;  // -1 when absent
    MenuItem* itemWithTitle(std::string_view title) const;
    MenuItem* itemWithTag(std::int64_t tag) const;
    // Follows titles through submenus: {"Copy Files To ...", "Documents"}.
    MenuItem* itemAtTitlePath(const std::vector<std::string>& titles) const;
    // The menu whose item holds this one as its submenu.
    Menu* supermenu() const;

    // Whether a person can pick the item now: visible, not a separator, enabled; with
    // autoenabling, an item is enabled when it holds a submenu or its action would be answered.
    bool isItemEnabled(const MenuItem& item) const;

    // Pops the menu up at location (screen coordinates, or view coordinates when a view is
    // given), positioning item under the mouse when given. Tracks it until it closes; the
    // picked item's action is sent before this returns. Returns whether an item was picked.
    bool popUp(const MenuItem* positioningItem, Point location, View* view = nullptr);
    Point popUpLocation() const { return location_; }
    // The item picked in the latest pop-up.
    const std::shared_ptr<MenuItem>& pickedItem() const { return picked_; }

    // What a person does while the menu is up: picks an item of this menu or its submenus.
    // Refused (false, with the reason) for an item that cannot be picked; the menu stays up.
    bool pick(const MenuItem& item, std::string* reason = nullptr);
    // Picks by titles joined with " > ", e.g. "Copy Files To ... > Documents".
    bool pick(std::string_view titlePath, std::string* reason = nullptr);
    void cancelTracking() { dismiss(); }

    Kind promptKind() const override { return Kind::Menu; }
    std::string describe() const override;
    void dismiss() override;

    // The titles of every item, submenus' items as "Title > Item", separators as "-".
    std::vector<std::string> titlePaths() const;
    // The whole tree, one line per item, a submenu's items indented two spaces below their
    // item: the title, then " -> action" when it has one, " #tag", " +image" when it shows one,
    // " (no target)" for an action without a target and " (disabled)" or " (hidden)"; a
    // separator is "-". For records and tests, e.g.
    //   Copy Files To ... #0 +image
    //     Documents -> copyFilesTo #0 +image
    std::string treeDescription() const;

  protected:
    void askAgent(UserAgent& agent) override;

  private:
    friend class MenuItem;
    bool contains(const MenuItem& item) const;

    std::string title_;
    bool autoenables_ = true;
    std::vector<std::shared_ptr<MenuItem>> items_;
    MenuItem* superitem_ = nullptr;  // the item whose submenu this is
    Point location_;
    std::shared_ptr<MenuItem> picked_;
};

// Splits "A > B > C" into its titles.
std::vector<std::string> splitTitlePath(std::string_view titlePath);

}  // namespace platform::ui
