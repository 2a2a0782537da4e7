/*
 * Builds menu items and separators, and attaches submenus so that each submenu's superitem_ always
 * names the item that holds it.
 */
#include "platform/ui/menu.h"

#include "platform/log.h"

namespace platform::ui {

MenuItem::MenuItem(std::string title, std::string action, std::string keyEquivalent)
    : title_(std::move(title)), keyEquivalent_(std::move(keyEquivalent)) {
    binding_.setAction(std::move(action));
}

// Clears the submenu's back pointer so that it does not name an item that no longer exists.
MenuItem::~MenuItem() {
    if (submenu_) {
        submenu_->superitem_ = nullptr;
    }
}

// A separator has an empty title and starts disabled.
std::shared_ptr<MenuItem> MenuItem::separator() {
    auto item = std::make_shared<MenuItem>();
    item->separator_ = true;
    item->enabled_ = false;
    return item;
}

void MenuItem::setSubmenu(std::shared_ptr<Menu> submenu) {
    // A menu already held by another item is refused; attaching the same menu again is allowed,
    // and null detaches the current submenu.
    if (submenu && submenu->superitem_ != nullptr && submenu->superitem_ != this) {
        log::error("menu {} is already the submenu of another item; not attached",
                   submenu->title());
        return;
    }
    if (submenu_) {
        submenu_->superitem_ = nullptr;
    }
    submenu_ = std::move(submenu);
    if (submenu_) {
        submenu_->superitem_ = this;
    }
}

}  // namespace platform::ui
