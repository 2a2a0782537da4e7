#pragma once

// A tab view: items with an identifier, a label and a view, one of them selected.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/view.h"

namespace platform::ui {

struct TabViewItem {
    std::string identifier;
    std::string label;
    std::shared_ptr<View> view;
};

class TabView : public View {
  public:
    using View::View;

    void addTabViewItem(TabViewItem item);
    void insertTabViewItem(TabViewItem item, int index);
    void removeTabViewItemAt(int index);
    const std::vector<TabViewItem>& tabViewItems() const { return items_; }
    int numberOfTabViewItems() const { return static_cast<int>(items_.size()); }
    int indexOfTabViewItemWithIdentifier(std::string_view identifier) const;  // -1 when absent

    // Out-of-range indexes and unknown identifiers change nothing (false).
    bool selectTabViewItemAt(int index);
    bool selectTabViewItemWithIdentifier(std::string_view identifier);
    int indexOfSelectedTabViewItem() const { return selected_; }  // -1 when empty
    const TabViewItem* selectedTabViewItem() const;

    // Told after each change of the selected item.
    void setSelectionHandler(std::function<void(TabView&, int)> handler) {
        onSelect_ = std::move(handler);
    }

  private:
    std::vector<TabViewItem> items_;
    int selected_ = -1;
    std::function<void(TabView&, int)> onSelect_;
};

}  // namespace platform::ui
