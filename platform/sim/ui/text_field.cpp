/*
 * Implements a text control whose size depends on whether it draws a bezel, plus a factory for
 * static labels and a typing path that ends editing through the delegate. label builds a field
 * that is not editable, selectable or bezeled and draws no background. cellSizeForBounds measures
 * the string with measureText inside the inset and clamps the result to the bounds, and sizeToFit
 * applies it with no bounds. typeText stores the new string before asking the delegate, so a
 * refused end of editing still leaves the text changed.
 */
#include "platform/ui/text_field.h"

#include <algorithm>

namespace platform::ui {
namespace {

// The cell's inset around its text: bezeled fields have a frame around the text.
constexpr double kLabelInset = 2;
constexpr double kBezelInset = 4;

}  // namespace

TextField::TextField(Rect frame) : Control(frame) {}

std::shared_ptr<TextField> TextField::label(std::string text, Rect frame) {
    auto field = std::make_shared<TextField>(frame);
    field->setStringValue(std::move(text));
    field->setEditable(false);
    field->setSelectable(false);
    field->setBezeled(false);
    field->setDrawsBackground(false);
    return field;
}

Size TextField::cellSizeForBounds(Rect bounds) const {
    const double inset = bezeled_ ? kBezelInset : kLabelInset;
    const double maxWidth = std::max(0.0, bounds.width() - 2 * inset);
    const Size text = measureText(stringValue(), font(), maxWidth);
    // Width gets the inset on both sides, while height gets it on both sides only when bezeled and
    // one extra point otherwise: text measuring 40 by 16 gives 48 by 24 bezeled and 44 by 17 as a
    // label.
    Size size{text.width + 2 * inset, text.height + (bezeled_ ? 2 * inset : 1)};
    // A bounds dimension of zero or less means unconstrained, so no clamp applies in that
    // direction.
    if (bounds.width() > 0) {
        size.width = std::min(size.width, bounds.width());
    }
    if (bounds.height() > 0) {
        size.height = std::min(size.height, bounds.height());
    }
    return size;
}

void TextField::sizeToFit() {
    // With an empty Rect, maxWidth is 0, so measureText wraps nothing and the field takes its full
    // one-line-per-paragraph size.
    setFrameSize(cellSizeForBounds(Rect{}));
}

// Returns false for a field that is not editable, disabled or hidden; a delegate veto also returns
// false, and then neither controlTextDidEndEditing nor the action runs.
bool TextField::typeText(std::string text) {
    if (!editable_ || !isEnabled() || isHidden()) {
        return false;
    }
    setStringValue(std::move(text));
    if (delegate_ != nullptr && !delegate_->controlTextShouldEndEditing(*this)) {
        return false;
    }
    if (delegate_ != nullptr) {
        delegate_->controlTextDidEndEditing(*this);
    }
    sendAction();
    return true;
}

}  // namespace platform::ui
