/*
 * Keeps tab items in order, with the index of the selected one, or -1 when none is selected. Only
 * the selected item's view is a subview. Inserts and removals shift that index so it still names
 * the same item, and every selection swaps the views and calls onSelect_.
 */
#include "platform/ui/tab_view.h"

namespace platform::ui {

void TabView::addTabViewItem(TabViewItem item) {
    insertTabViewItem(std::move(item), numberOfTabViewItems());
}

void TabView::insertTabViewItem(TabViewItem item, int index) {
    // An index equal to the count appends; any index outside 0 to count is ignored.
    if (index < 0 || index > numberOfTabViewItems()) {
        return;
    }
    items_.insert(items_.begin() + index, std::move(item));
    // An insert at or before the selected item pushes it one place on: with item 1 selected and an
    // insert at 0, selected becomes 2.
    if (selected_ >= index) {
        ++selected_;
    } else if (selected_ < 0) {
        selectTabViewItemAt(index);  // the first item of an empty tab view shows at once
    }
}

void TabView::removeTabViewItemAt(int index) {
    if (index < 0 || index >= numberOfTabViewItems()) {
        return;
    }
    const bool wasSelected = index == selected_;
    if (wasSelected && items_[static_cast<std::size_t>(index)].view) {
        items_[static_cast<std::size_t>(index)].view->removeFromSuperview();
    }
    items_.erase(items_.begin() + index);
    if (wasSelected) {
        // Reset first, so that selectTabViewItemAt does not take the item now at the old index as
        // shown and detach its view.
        selected_ = -1;
        if (!items_.empty()) {
            // The item that took the removed place is selected, or the new last one: removing the
            // selected item 2 of 3 selects item 1.
            selectTabViewItemAt(std::min(index, numberOfTabViewItems() - 1));
        }
    } else if (selected_ > index) {
        --selected_;
    }
}

int TabView::indexOfTabViewItemWithIdentifier(std::string_view identifier) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].identifier == identifier) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool TabView::selectTabViewItemAt(int index) {
    if (index < 0 || index >= numberOfTabViewItems()) {
        return false;
    }
    if (const TabViewItem* shown = selectedTabViewItem(); shown != nullptr && shown->view) {
        shown->view->removeFromSuperview();
    }
    selected_ = index;
    if (const auto& view = items_[static_cast<std::size_t>(index)].view) {
        addSubview(view);
    }
    if (onSelect_) {
        onSelect_(*this, index);
    }
    return true;
}

bool TabView::selectTabViewItemWithIdentifier(std::string_view identifier) {
    // An unknown identifier gives -1, which selectTabViewItemAt turns into false.
    return selectTabViewItemAt(indexOfTabViewItemWithIdentifier(identifier));
}

const TabViewItem* TabView::selectedTabViewItem() const {
    if (selected_ < 0 || selected_ >= numberOfTabViewItems()) {
        return nullptr;
    }
    return &items_[static_cast<std::size_t>(selected_)];
}

}  // namespace platform::ui
