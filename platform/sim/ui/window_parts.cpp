/*
 * Finds the controls of a window that are on screen by walking the view tree from the window's
 * content view. visibleControls holds the result of that walk, and shownTable and isTabButton
 * build on it or on the window's first tab view.
 */
#include "window_parts.h"

#include <functional>

#include "platform/ui/button.h"
#include "platform/ui/tab_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"

namespace platform::ui::detail {
namespace {

// Pre-order walk: a view comes before its subviews. A hidden view stops the walk of its whole
// subtree, so nothing inside it is collected even when that view itself is not hidden.
void collectVisible(View& view, std::vector<View*>& found) {
    if (view.isHidden()) {
        return;
    }
    found.push_back(&view);
    for (const auto& subview : view.subviews()) {
        collectVisible(*subview, found);
    }
}

}  // namespace

std::vector<View*> visibleControls(Window& window) {
    std::vector<View*> found;
    collectVisible(window.contentView(), found);
    return found;
}

TableView* shownTable(Window& window) {
    // Takes the first table in walk order, so a table inside a hidden view is never returned.
    for (View* view : visibleControls(window)) {
        if (auto* table = dynamic_cast<TableView*>(view)) {
            return table;
        }
    }
    return nullptr;
}

bool isTabButton(Window& window, const Button& button) {
    auto* tabs = window.contentView().find<TabView>();
    if (tabs == nullptr) {
        return false;
    }
    // Matches by title text alone, against the first tab view found, so any button whose title
    // equals a tab label counts.
    for (const auto& item : tabs->tabViewItems()) {
        if (item.label == button.title()) {
            return true;
        }
    }
    return false;
}

}  // namespace platform::ui::detail
