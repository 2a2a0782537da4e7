#include "app/global/global.h"
#include "menu/custom_menu.h"
#include "menu/menu_records.h"
#include "platform/log.h"
#include "platform/ui/menu.h"

namespace menuvia {
namespace {

// The icon of an Others entry: the settings window's icon of that name, else the icon of a
// function, else the bundle's image.
std::optional<platform::ui::Image> othersIcon(const std::string& name) {
    if (!menus::isSafeFileName(name)) {
        platform::log::warning("no menu icon is named \"{}\"", name);
        return std::nullopt;
    }
    if (auto icon = Global::getImageWithOthersMenuItemName(name)) {
        return icon;
    }
    if (auto icon = Global::getImageWithFunctionName(name)) {
        return icon;
    }
    return Global::getImageAppName(name);
}

}  // namespace

std::shared_ptr<platform::ui::MenuItem> CustomMenu::getOthersMenuItemWithTitle(
    const std::string& title, const std::optional<std::string>& selector,
    const std::string& imageName, std::int64_t tag) {
    auto item = std::make_shared<platform::ui::MenuItem>(title, selector.value_or(""), "");
    if (menus::groupSwitch("enableIconOfOthers")) {
        item->setImage(othersIcon(imageName));
    }
    if (tag >= 0) {
        item->setTag(tag);
    }
    item->setTarget(&target());
    return item;
}

}  // namespace menuvia
