// What a person sees of an ordinary window, as text.

#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/prompt.h"
#include "platform/ui/tab_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"
#include "platform/ui/window_commands.h"
#include "table_text.h"
#include "window_parts.h"

namespace platform::ui {
namespace {

// Check box for a button that keeps state: a button that is on and disabled gives "[x](fixed)",
// and an enabled button that is off gives "[ ]".
std::string box(const Button& button) {
    std::string shown = button.isOn() ? "[x]" : "[ ]";
    return button.isEnabled() ? shown : shown + "(fixed)";
}

}  // namespace

// Builds the text in a fixed order: the title line, the tab line, the shown table, then switches,
// buttons and non-empty text fields. Each section is left out when it has nothing to show.
std::string describeWindow(Window& window) {
    std::string out = "\n[window] " + window.title() + "\n";
    View& content = window.contentView();
    if (auto* tabs = content.find<TabView>()) {
        out += "tabs:";
        // Tabs are numbered from 1 and the selected one gets a star, so tabs A and B with B
        // selected give "tabs:  1 A  2 B*".
        for (int i = 0; i < tabs->numberOfTabViewItems(); ++i) {
            const bool current = i == tabs->indexOfSelectedTabViewItem();
            out += "  " + std::to_string(i + 1) + " " +
                   tabs->tabViewItems()[static_cast<std::size_t>(i)].label + (current ? "*" : "");
        }
        out += "\n";
    }
    if (auto* table = detail::shownTable(window)) {
        out += detail::tableText(*table);
    }
    std::string switches;
    std::string buttons;
    std::string texts;
    // One pass over the visible controls, in walk order, sorts them into the three sections.
    for (View* view : detail::visibleControls(window)) {
        if (auto* button = dynamic_cast<Button*>(view)) {
            // A button that keeps state is listed as a switch even when its title matches a tab
            // label; only plain buttons are checked against the tabs.
            if (button->keepsState()) {
                switches += "  " + box(*button) + " " + button->title() + "\n";
            } else if (!detail::isTabButton(window, *button)) {
                buttons += " [" + button->title() + (button->isEnabled() ? "" : " (off)") + "]";
            }
        } else if (auto* field = dynamic_cast<TextField*>(view)) {
            if (!field->stringValue().empty()) {
                texts += " " + field->stringValue();
            }
        }
    }
    if (!switches.empty()) {
        out += "switches:\n" + switches;
    }
    if (!buttons.empty()) {
        out += "buttons:" + buttons + "\n";
    }
    if (!texts.empty()) {
        out += "text:" + texts + "\n";
    }
    return out;
}

Window* frontOrdinaryWindow() {
    for (Window* window : Application::shared().orderedWindows()) {
        // Takes the first visible window in the application's order that is not a Prompt, or
        // nullptr when there is none.
        if (window->isVisible() && dynamic_cast<Prompt*>(window) == nullptr) {
            return window;
        }
    }
    return nullptr;
}

std::string windowCommandHint() {
    return "window commands (quit ends the program): tab NAME, switch TITLE, click TITLE, add, "
           "remove ROW, select ROW, toggle ROW [COLUMN], rename ROW TEXT, move ROW TO, show: ";
}

}  // namespace platform::ui
