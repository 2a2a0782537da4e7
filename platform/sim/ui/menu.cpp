/*
 * Menus own their items through shared pointers, each item points back to its menu through menu_,
 * and a submenu points to the item that holds it through superitem_, so a tree can be walked both
 * ways. Items are found by index, title, tag or a title path such as File > Open. As a prompt,
 * popUp runs the menu, an agent answers with pick or dismiss, and popUp sends the picked item's
 * action after the run. Flat and tree descriptions list the items for prompts and for reading.
 */
#include "platform/ui/menu.h"

#include <algorithm>

#include "describe_text.h"
#include "platform/log.h"
#include "platform/ui/user_agent.h"

namespace platform::ui {
namespace {

// The separator between titles in a title path, for example File > Open Recent.
constexpr std::string_view kTitlePathSeparator = " > ";

// Submenus nest in brackets: File with the items Open, a separator and Quit gives [File [Open, -,
// Quit]].
std::string describeItems(const Menu& menu) {
    std::vector<std::string> titles;
    for (const auto& item : menu.items()) {
        if (item->isSeparator()) {
            titles.emplace_back("-");
        } else if (item->hasSubmenu()) {
            titles.push_back(item->title() + " " + describeItems(*item->submenu()));
        } else {
            titles.push_back(item->title());
        }
    }
    return detail::listed(titles);
}

// Writes one line per item, indented two more spaces for each submenu level; hidden is shown in
// place of disabled when both hold.
void describeTree(const Menu& menu, const std::string& indent, std::string& out) {
    for (const auto& item : menu.items()) {
        out += indent;
        if (item->isSeparator()) {
            out += "-\n";
            continue;
        }
        out += item->title();
        if (!item->action().empty()) {
            out.append(" -> ").append(item->action());
        }
        out.append(" #").append(std::to_string(item->tag()));
        if (item->image()) {
            out += " +image";
        }
        if (!item->action().empty() && item->target() == nullptr) {
            out += " (no target)";
        }
        if (item->isHidden()) {
            out += " (hidden)";
        } else if (!item->isEnabled()) {
            out += " (disabled)";
        }
        out += '\n';
        if (item->hasSubmenu()) {
            describeTree(*item->submenu(), indent + "  ", out);
        }
    }
}

}  // namespace

// For example, File > Open finds the separator at 4, keeps File, drops seven characters and keeps
// Open; an empty path gives a single empty title, and a title cannot itself contain the separator.
std::vector<std::string> splitTitlePath(std::string_view titlePath) {
    std::vector<std::string> titles;
    while (true) {
        const std::size_t at = titlePath.find(kTitlePathSeparator);
        titles.emplace_back(titlePath.substr(0, at));
        if (at == std::string_view::npos) {
            return titles;
        }
        titlePath.remove_prefix(at + kTitlePathSeparator.size());
    }
}

Menu::Menu(std::string title) : title_(std::move(title)) {}

// Items held elsewhere can outlive the menu, so their back pointers are cleared first.
Menu::~Menu() {
    for (const auto& item : items_) {
        item->menu_ = nullptr;
    }
}

Menu* Menu::supermenu() const {
    // A top-level menu has no superitem and returns null.
    return superitem_ != nullptr ? superitem_->menu() : nullptr;
}

MenuItem* Menu::itemAt(int index) const {
    // An out-of-range index gives null.
    if (index < 0 || index >= numberOfItems()) {
        return nullptr;
    }
    return items_[static_cast<std::size_t>(index)].get();
}

MenuItem& Menu::addItem(std::shared_ptr<MenuItem> item) {
    return insertItem(std::move(item), numberOfItems());
}

MenuItem& Menu::addItem(std::string title, std::string action, std::string keyEquivalent) {
    return addItem(
        std::make_shared<MenuItem>(std::move(title), std::move(action), std::move(keyEquivalent)));
}

// A null item becomes a separator; the index is clamped, so -3 inserts at the front and 99 in a
// two-item menu appends.
MenuItem& Menu::insertItem(std::shared_ptr<MenuItem> item, int index) {
    if (!item) {
        item = MenuItem::separator();
    }
    if (item->menu_ != nullptr) {
        // An item belongs to one menu; a copy of it is added instead of moving it.
        log::error("menu item {} is already in a menu; a copy is added", item->title());
        // The copy takes over the title, action, key equivalent, tag, image and target and nothing
        // else.
        auto copy =
            std::make_shared<MenuItem>(item->title(), item->action(), item->keyEquivalent());
        copy->setTag(item->tag());
        copy->setImage(item->image());
        copy->setTarget(item->target());
        item = std::move(copy);
    }
    index = std::clamp(index, 0, numberOfItems());
    item->menu_ = this;
    items_.insert(items_.begin() + index, item);
    return *item;
}

void Menu::removeItemAt(int index) {
    // An out-of-range index is ignored.
    if (index < 0 || index >= numberOfItems()) {
        return;
    }
    const auto position = items_.begin() + index;
    (*position)->menu_ = nullptr;
    items_.erase(position);
}

void Menu::removeAllItems() {
    for (const auto& item : items_) {
        item->menu_ = nullptr;
    }
    items_.clear();
}

// Only direct items count, so an item in a submenu gives -1.
int Menu::indexOfItem(const MenuItem& item) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].get() == &item) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The first match wins, and separators are skipped.
MenuItem* Menu::itemWithTitle(std::string_view title) const {
    for (const auto& item : items_) {
        if (!item->isSeparator() && item->title() == title) {
            return item.get();
        }
    }
    return nullptr;
}

// The first match wins, separators included.
MenuItem* Menu::itemWithTag(std::int64_t tag) const {
    for (const auto& item : items_) {
        if (item->tag() == tag) {
            return item.get();
        }
    }
    return nullptr;
}

// Each title after the first is looked up in the submenu of the item found before it; a path that
// runs past an item with no submenu, or an empty path, gives null.
MenuItem* Menu::itemAtTitlePath(const std::vector<std::string>& titles) const {
    const Menu* menu = this;
    MenuItem* item = nullptr;
    for (const auto& title : titles) {
        if (menu == nullptr) {
            return nullptr;
        }
        item = menu->itemWithTitle(title);
        if (item == nullptr) {
            return nullptr;
        }
        menu = item->submenu().get();
    }
    return item;
}

bool Menu::contains(const MenuItem& item) const {
    // Walks up from the item's own menu through its supermenus, so an item in any nested submenu
    // counts.
    for (const Menu* menu = item.menu(); menu != nullptr; menu = menu->supermenu()) {
        if (menu == this) {
            return true;
        }
    }
    return false;
}

// Autoenabling is taken from the item's own menu, or from this one when the item is in none; an
// item with a submenu is enabled without a check of its action.
bool Menu::isItemEnabled(const MenuItem& item) const {
    if (item.isSeparator() || item.isHidden() || !item.isEnabled()) {
        return false;
    }
    const Menu* holder = item.menu() != nullptr ? item.menu() : this;
    if (!holder->autoenablesItems() || item.hasSubmenu()) {
        return true;
    }
    return item.canSendAction();
}

bool Menu::popUp(const MenuItem* positioningItem, Point location, View* view) {
    (void)positioningItem;  // where the menu opens does not change what can be picked
    (void)view;
    location_ = location;
    // Clearing the pick first keeps a pick from an earlier run from being acted on; true is
    // returned only for an OK run with a picked item.
    picked_.reset();
    if (runPrompt(Presentation::PopUp) != kModalResponseOK || !picked_) {
        return false;
    }
    // The item lives until its action has run, even when the action rebuilds the menu.
    const std::shared_ptr<MenuItem> item = picked_;
    item->sendAction();
    return true;
}

// The checks run in order, and reason, when given, receives the first one that fails.
bool Menu::pick(const MenuItem& item, std::string* reason) {
    auto refuse = [reason](std::string why) {
        if (reason != nullptr) {
            *reason = std::move(why);
        }
        return false;
    };
    if (!isShowing()) {
        return refuse("the menu is not showing");
    }
    if (!contains(item)) {
        return refuse("the item " + detail::inQuotes(item.title()) + " is not in the menu");
    }
    if (item.hasSubmenu()) {
        return refuse("the item " + detail::inQuotes(item.title()) + " only opens its submenu");
    }
    if (!isItemEnabled(item)) {
        return refuse("the item " + detail::inQuotes(item.title()) + " is disabled");
    }
    Menu* holder = item.menu();
    const int index = holder->indexOfItem(item);
    // The shared pointer comes from the holding menu's own list, so the picked item stays alive
    // after it leaves that menu.
    picked_ = holder->items_[static_cast<std::size_t>(index)];
    finish(kModalResponseOK);
    return true;
}

bool Menu::pick(std::string_view titlePath, std::string* reason) {
    // The path is resolved from this menu down.
    const MenuItem* item = itemAtTitlePath(splitTitlePath(titlePath));
    if (item == nullptr) {
        if (reason != nullptr) {
            *reason = "the menu has no item " + detail::inQuotes(titlePath);
        }
        return false;
    }
    return pick(*item, reason);
}

void Menu::dismiss() {
    // The run ends with the cancel response and no item picked.
    picked_.reset();
    finish(kModalResponseCancel);
}

// For example, File with the items Open and Quit gives File, File > Open and File > Quit; each
// separator gives -.
std::vector<std::string> Menu::titlePaths() const {
    std::vector<std::string> paths;
    for (const auto& item : items_) {
        if (item->isSeparator()) {
            paths.emplace_back("-");
            continue;
        }
        paths.push_back(item->title());
        if (item->hasSubmenu()) {
            for (const auto& inner : item->submenu()->titlePaths()) {
                paths.push_back(item->title() + std::string(kTitlePathSeparator) + inner);
            }
        }
    }
    return paths;
}

std::string Menu::treeDescription() const {
    std::string out;
    describeTree(*this, "", out);
    return out;
}

std::string Menu::describe() const {
    return "menu " + describeItems(*this);
}

void Menu::askAgent(UserAgent& agent) {
    // The menu hands itself to the agent's menu answer, so the agent can reply with pick or
    // dismiss.
    agent.answerMenu(*this);
}

}  // namespace platform::ui
