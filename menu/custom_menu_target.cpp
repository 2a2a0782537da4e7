#include "menu/custom_menu.h"

namespace menuvia {

platform::ui::ActionTarget& CustomMenu::target() {
    // Built on first use, on the main thread, and kept: menu items point at it.
    static platform::ui::ActionTable& table = []() -> platform::ui::ActionTable& {
        static platform::ui::ActionTable handlers;
        registerHandlers(handlers);
        return handlers;
    }();
    return table;
}

}  // namespace menuvia
