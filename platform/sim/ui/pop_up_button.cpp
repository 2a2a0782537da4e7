/*
 * Keeps selected_ as an index into the menu's items, with -1 meaning none, and every insert,
 * removal and select call keeps it pointing at the same item or resets it. A pop-up button selects
 * its first item whenever it gains items with none selected. A pull-down keeps -1 and uses item 0
 * as its title. chooseItem acts like a person's click: it refuses unusable items and sends the
 * action. The select methods only move the index.
 */
#include "platform/ui/pop_up_button.h"

namespace platform::ui {

PopUpButton::PopUpButton(Rect frame, bool pullsDown)
    : Control(frame), pullsDown_(pullsDown), menu_(std::make_shared<Menu>()) {}

std::vector<std::string> PopUpButton::itemTitles() const {
    std::vector<std::string> titles;
    for (const auto& item : menu_->items()) {
        titles.push_back(item->title());
    }
    return titles;
}

void PopUpButton::addItem(std::string title) {
    menu_->addItem(std::move(title));
    // Only pop-ups select automatically. For example, adding "A" to an empty pop-up selects index
    // 0, while a pull-down stays at -1.
    if (selected_ < 0 && !pullsDown_) {
        selected_ = 0;
    }
}

void PopUpButton::addItems(const std::vector<std::string>& titles) {
    for (const auto& title : titles) {
        addItem(title);
    }
}

void PopUpButton::insertItem(std::string title, int index) {
    // index may equal the count, which appends.
    if (index < 0 || index > numberOfItems()) {
        return;
    }
    menu_->insertItem(std::make_shared<MenuItem>(std::move(title)), index);
    // An insertion at or before the selection shifts it. For example, with item 2 selected,
    // inserting at 1 moves the selection to 3.
    if (selected_ >= index) {
        ++selected_;
    } else if (selected_ < 0 && !pullsDown_) {
        selected_ = index;
    }
}

void PopUpButton::removeItemAt(int index) {
    if (index < 0 || index >= numberOfItems()) {
        return;
    }
    menu_->removeItemAt(index);
    keepSelectionAfterRemoving(index);
}

void PopUpButton::keepSelectionAfterRemoving(int index) {
    if (selected_ > index) {
        --selected_;
    } else if (selected_ == index) {
        // Losing the selected item falls back to the first item for a pop-up. It becomes -1 for a
        // pull-down or an empty menu.
        selected_ = numberOfItems() > 0 && !pullsDown_ ? 0 : -1;
    }
}

void PopUpButton::removeAllItems() {
    menu_->removeAllItems();
    selected_ = -1;
}

std::string PopUpButton::titleOfSelectedItem() const {
    const MenuItem* item = selectedItem();
    return item != nullptr ? item->title() : std::string();
}

void PopUpButton::selectItemAt(int index) {
    // An out-of-range index clears the selection instead of being ignored.
    selected_ = index >= 0 && index < numberOfItems() ? index : -1;
}

bool PopUpButton::selectItemWithTitle(std::string_view title) {
    const MenuItem* item = menu_->itemWithTitle(title);
    if (item == nullptr) {
        return false;
    }
    selected_ = menu_->indexOfItem(*item);
    return true;
}

bool PopUpButton::selectItemWithTag(std::int64_t tag) {
    const MenuItem* item = menu_->itemWithTag(tag);
    if (item == nullptr) {
        return false;
    }
    selected_ = menu_->indexOfItem(*item);
    return true;
}

void PopUpButton::setTitle(std::string title) {
    // A pull-down's title is its item 0, which is created when the menu is empty. A pop-up selects
    // the first item with that title, or appends one.
    if (pullsDown_) {
        if (numberOfItems() == 0) {
            menu_->addItem(std::move(title));
        } else {
            menu_->itemAt(0)->setTitle(std::move(title));
        }
        return;
    }
    if (!selectItemWithTitle(title)) {
        addItem(title);
        // Needed because addItem only selects when nothing is selected; this always selects the
        // new last item.
        selected_ = numberOfItems() - 1;
    }
}

bool PopUpButton::chooseItem(int index) {
    const MenuItem* item = itemAt(index);
    // A refused choice leaves the selection unchanged and sends no action.
    if (!isEnabled() || isHidden() || item == nullptr || item->isSeparator() || item->isHidden() ||
        !item->isEnabled()) {
        return false;
    }
    selected_ = index;
    sendAction();
    return true;
}

bool PopUpButton::chooseItem(std::string_view title) {
    const MenuItem* item = menu_->itemWithTitle(title);
    return item != nullptr && chooseItem(menu_->indexOfItem(*item));
}

}  // namespace platform::ui
