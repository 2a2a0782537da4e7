#include <array>

#include "menu/custom_menu.h"
#include "platform/bundle.h"
#include "platform/ui/menu.h"

namespace menuvia {

std::shared_ptr<platform::ui::Menu> CustomMenu::getFileInformationSubMenu() {
    // The digest names are the same in every language; the tag picks the digest.
    static constexpr std::array<const char*, 4> kDigests{"MD5", "SHA1", "SHA256", "SHA512"};
    auto menu = std::make_shared<platform::ui::Menu>(platform::localizedString("File Information"));
    for (std::size_t index = 0; index < kDigests.size(); ++index) {
        auto& item = menu->addItem(kDigests[index], "getFileInformation");
        item.setTag(static_cast<std::int64_t>(index));
        item.setTarget(&target());
    }
    return menu;
}

}  // namespace menuvia
