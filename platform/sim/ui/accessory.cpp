/*
 * Finds the accessory view of an alert or save panel and renders its visible controls as a single
 * line of text, which Alert::describe appends to its own output. Any other kind of prompt has no
 * accessory here.
 */
#include "accessory.h"

#include "describe_text.h"
#include "platform/ui/alert.h"
#include "platform/ui/controls.h"
#include "platform/ui/panels.h"

namespace platform::ui::detail {

View* accessoryOf(Prompt& prompt) {
    if (auto* alert = dynamic_cast<Alert*>(&prompt)) {
        return alert->accessoryView().get();
    }
    if (auto* panel = dynamic_cast<SavePanel*>(&prompt)) {
        return panel->accessoryView().get();
    }
    return nullptr;
}

std::string describeAccessory(View& accessory) {
    std::string out;
    // Each part begins with a space, so the result can follow a word directly. The first matching
    // cast decides the kind, so the order of the checks settles how a view of several kinds is
    // described. Views of other kinds add nothing.
    for (View* view : accessory.descendants()) {
        if (view->isHidden()) {
            continue;
        }
        if (auto* field = dynamic_cast<TextField*>(view)) {
            out += field->isEditable() ? " text field " : " label ";
            out += inQuotes(field->stringValue());
        } else if (auto* text = dynamic_cast<TextView*>(view)) {
            out += " text " + inQuotes(text->string());
        } else if (auto* popUp = dynamic_cast<PopUpButton*>(view)) {
            out += " pop-up " + listed(popUp->itemTitles());
        } else if (auto* button = dynamic_cast<Button*>(view)) {
            out += " button " + inQuotes(button->title());
        }
    }
    return out;
}

}  // namespace platform::ui::detail
