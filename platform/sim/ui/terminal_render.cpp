/*
 * Turns alerts, save and open panels, and menus into blocks of terminal text, plus the hint line
 * asked below each one. Accessory controls are listed with the commands that set them. Accessory
 * buttons are numbered from 1, skipping hidden views and pop-ups in both renderAccessory and
 * accessoryButtons, so the number printed as bN is the button's place in accessoryButtons plus
 * one. Any other prompt prints its own description.
 */
#include "terminal_render.h"

#include "accessory.h"
#include "describe_text.h"
#include "platform/ui/alert.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/panels.h"

namespace platform::ui::detail {
namespace {

constexpr const char* kIndent = "    ";

std::string renderAccessory(View* accessory) {
    if (accessory == nullptr) {
        return {};
    }
    std::string out;
    int buttonNumber = 0;
    // Views are taken in descendants order, and hidden ones are skipped, so they are neither
    // printed nor numbered.
    for (View* view : accessory->descendants()) {
        if (view->isHidden()) {
            continue;
        }
        if (auto* field = dynamic_cast<TextField*>(view)) {
            // An editable field shows its text quoted after the t command that types into it; a
            // read-only field prints its plain text as a label.
            out += kIndent + std::string(field->isEditable() ? "text field (t TEXT types): " : "") +
                   (field->isEditable() ? inQuotes(field->stringValue()) : field->stringValue()) +
                   "\n";
        } else if (auto* text = dynamic_cast<TextView*>(view)) {
            out += kIndent + text->string() + "\n";
        } else if (auto* popUp = dynamic_cast<PopUpButton*>(view)) {
            out += kIndent + std::string("pop-up (p TITLE selects): ") +
                   listed(popUp->itemTitles()) + ", selected " +
                   inQuotes(popUp->titleOfSelectedItem()) + "\n";
        } else if (auto* button = dynamic_cast<Button*>(view)) {
            out += kIndent + std::string("button b") + std::to_string(++buttonNumber) + ": " +
                   button->title() + (button->isEnabled() ? "" : " (disabled)") + "\n";
        }
    }
    return out;
}

std::string renderAlert(Alert& alert) {
    std::string out = "\n[alert] " + alert.messageText() + "\n";
    if (!alert.informativeText().empty()) {
        out += kIndent + alert.informativeText() + "\n";
    }
    const auto& buttons = alert.buttons();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // Buttons are numbered from 1, the same numbers a person types to press them.
        out +=
            kIndent + std::string("(") + std::to_string(i + 1) + ") " + buttons[i]->title() + "\n";
    }
    // The suppression box shows its state, and s toggles it.
    if (alert.showsSuppressionButton()) {
        out += kIndent + std::string(alert.suppressionButton().isOn() ? "[x] " : "[ ] ") +
               alert.suppressionButton().title() + "  (s toggles)\n";
    }
    return out + renderAccessory(alert.accessoryView().get());
}

std::string renderPanel(SavePanel& panel) {
    // An open panel lists what may be chosen; a save panel lists the name to save under.
    const auto* open = dynamic_cast<OpenPanel*>(&panel);
    std::string out = std::string("\n[") + (open != nullptr ? "open panel" : "save panel") + "] " +
                      panel.title() + "\n";
    if (!panel.message().empty()) {
        out += kIndent + panel.message() + "\n";
    }
    out += kIndent + std::string("folder: ") +
           (panel.directory().empty() ? "~" : panel.directory()) + "\n";
    if (open != nullptr) {
        // Can give "files", "folders", "files and folders", or "nothing" when neither may be
        // chosen.
        std::string kinds = open->canChooseFiles() ? "files" : "";
        if (open->canChooseDirectories()) {
            kinds += kinds.empty() ? "folders" : " and folders";
        }
        out += kIndent + std::string("choose: ") + (kinds.empty() ? "nothing" : kinds) +
               (open->allowsMultipleSelection() ? ", several" : ", one") + "\n";
    } else {
        out += kIndent + std::string("name: ") + panel.nameFieldStringValue() + "\n";
    }
    if (!panel.allowedFileTypes().empty()) {
        out += kIndent + std::string("types: ") + listed(panel.allowedFileTypes()) + "\n";
    }
    return out + renderAccessory(panel.accessoryView().get());
}

void renderMenuItems(const Menu& menu, const std::string& prefix, std::string& out) {
    const auto& items = menu.items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuItem& item = *items[i];
        if (item.isHidden()) {
            continue;
        }
        // Numbers follow each item's index among all items, hidden ones included, so they stay
        // stable. Under prefix "2." the third item is "2.3", indented two spaces per prefix
        // character, which is 4 here.
        const std::string number = prefix + std::to_string(i + 1);
        const std::string indent(prefix.size() * 2, ' ');
        if (item.isSeparator()) {
            out += kIndent + indent + "----\n";
            continue;
        }
        out.append(kIndent).append(indent).append(number).append(" ").append(item.title());
        // An item that opens a submenu is never marked disabled.
        if (!item.hasSubmenu() && !menu.isItemEnabled(item)) {
            out += " (disabled)";
        }
        out += '\n';
        if (item.hasSubmenu()) {
            // The submenu's items carry this item's number followed by a dot as their prefix.
            renderMenuItems(*item.submenu(), number + ".", out);
        }
    }
}

}  // namespace

std::vector<Button*> accessoryButtons(View* accessory) {
    std::vector<Button*> buttons;
    if (accessory == nullptr) {
        return buttons;
    }
    for (View* view : accessory->descendants()) {
        auto* button = dynamic_cast<Button*>(view);
        // Visible buttons only, in descendants order, with pop-ups left out, the same order
        // renderAccessory prints.
        if (button != nullptr && !view->isHidden() && dynamic_cast<PopUpButton*>(view) == nullptr) {
            buttons.push_back(button);
        }
    }
    return buttons;
}

std::string renderPrompt(Prompt& prompt) {
    // Alert, then panel (open panels included), then menu; anything else prints its describe text
    // between blank lines.
    if (auto* alert = dynamic_cast<Alert*>(&prompt)) {
        return renderAlert(*alert);
    }
    if (auto* panel = dynamic_cast<SavePanel*>(&prompt)) {
        return renderPanel(*panel);
    }
    if (auto* menu = dynamic_cast<Menu*>(&prompt)) {
        std::string out = "\n[menu]\n";
        renderMenuItems(*menu, "", out);
        return out;
    }
    std::string out = "\n";
    out += prompt.describe();
    return out + "\n";
}

std::string renderHint(Prompt& prompt) {
    // The bN part of the hint appears only when the accessory has at least one visible button.
    const bool hasAccessoryButtons = !accessoryButtons(detail::accessoryOf(prompt)).empty();
    const std::string accessory = hasAccessoryButtons ? ", bN clicks button N" : "";
    if (auto* alert = dynamic_cast<Alert*>(&prompt)) {
        // Return presses the first button, or is shown as "OK" when the alert has no buttons.
        const std::string first = alert->buttons().empty() ? "OK" : alert->buttons()[0]->title();
        return "answer with a button number (Return: " + first + ")" + accessory + ", c cancels: ";
    }
    if (auto* open = dynamic_cast<OpenPanel*>(&prompt)) {
        // An open panel that allows several choices takes one path per line and ends them with an
        // empty line.
        return std::string(open->allowsMultipleSelection()
                               ? "paths to choose, one a line, then an empty line"
                               : "a path to choose") +
               " (" + open->prompt() + ")" + accessory + ", c cancels: ";
    }
    if (auto* panel = dynamic_cast<SavePanel*>(&prompt)) {
        return "a name or path to save as (" + panel->prompt() +
               "; Return: " + panel->nameFieldStringValue() + ")" + accessory + ", c cancels: ";
    }
    // Every prompt that is neither an alert nor a panel, menus among them, gets the item-number
    // hint.
    return "an item number such as 2.1, or titles joined by \" > \" (Return: none): ";
}

}  // namespace platform::ui::detail
