#pragma once

// A pop-up button: a list of items of which one is selected, or a pull-down menu whose title is
// its first item. Items are added as given; equal titles stay separate items.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/menu.h"

namespace platform::ui {

class PopUpButton : public Control {
  public:
    explicit PopUpButton(Rect frame = {}, bool pullsDown = false);

    bool pullsDown() const { return pullsDown_; }
    void setPullsDown(bool pullsDown) { pullsDown_ = pullsDown; }
    bool autoenablesItems() const { return menu_->autoenablesItems(); }
    void setAutoenablesItems(bool autoenables) { menu_->setAutoenablesItems(autoenables); }

    Menu& menu() const { return *menu_; }
    int numberOfItems() const { return menu_->numberOfItems(); }
    std::vector<std::string> itemTitles() const;
    MenuItem* itemAt(int index) const { return menu_->itemAt(index); }

    void addItem(std::string title);
    void addItems(const std::vector<std::string>& titles);
    void insertItem(std::string title, int index);
    void removeItemAt(int index);
    void removeAllItems();

    // -1 when nothing is selected.
    int indexOfSelectedItem() const { return selected_; }
    MenuItem* selectedItem() const { return itemAt(selected_); }
    std::string titleOfSelectedItem() const;
    // An index out of range selects nothing.
    void selectItemAt(int index);
    bool selectItemWithTitle(std::string_view title);
    bool selectItemWithTag(std::int64_t tag);
    // Pop-up: selects the item with the title, adding one when there is none. Pull-down: the
    // first item gets the title.
    void setTitle(std::string title);

    // A person chooses an item: it becomes selected and the action is sent. Refused (false)
    // when the button is disabled or the item cannot be chosen.
    bool chooseItem(int index);
    bool chooseItem(std::string_view title);

    std::string stringValue() const override { return titleOfSelectedItem(); }

  private:
    void keepSelectionAfterRemoving(int index);

    bool pullsDown_;
    std::shared_ptr<Menu> menu_;
    int selected_ = -1;
};

}  // namespace platform::ui
