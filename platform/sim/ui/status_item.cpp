/*
 * Keeps one process-wide list of status items, each held by a shared pointer in the bar, and pops
 * up an item's menu when that item is clicked while it is visible.
 */
#include "platform/ui/status_item.h"

#include <algorithm>

#include "platform/session.h"

namespace platform::ui {

bool StatusItem::click() {
    if (!visible_ || !menu_) {
        return false;
    }
    return menu_->popUp(nullptr, Point{});
}

StatusBar& StatusBar::system() {
    // Built on the first call and never deleted; clear is registered with onSessionReset so the
    // same bar is emptied on each reset.
    static StatusBar* bar = [] {
        auto* made = new StatusBar();
        onSessionReset([made] { made->clear(); });
        return made;
    }();
    return *bar;
}

std::shared_ptr<StatusItem> StatusBar::statusItem(double length) {
    items_.push_back(std::make_shared<StatusItem>(length));
    return items_.back();
}

void StatusBar::removeStatusItem(const StatusItem& item) {
    // Matches by address, so only that very item goes; an item the bar does not hold changes
    // nothing.
    std::erase_if(items_, [&item](const auto& held) { return held.get() == &item; });
}

}  // namespace platform::ui
