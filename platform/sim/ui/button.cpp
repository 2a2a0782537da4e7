/*
 * Push buttons and checkboxes: the button type decides whether a click changes the state, and
 * every accepted click sends the action.
 */
#include "platform/ui/button.h"

namespace platform::ui {

Button::Button(Rect frame, std::string title) : Control(frame), title_(std::move(title)) {}

// A checkbox is a Switch button, so it keeps its state between clicks.
std::shared_ptr<Button> Button::checkbox(std::string title, Rect frame) {
    auto box = std::make_shared<Button>(frame, std::move(title));
    box->setButtonType(ButtonType::Switch);
    return box;
}

// Momentary types keep no state: a click sends their action and leaves the state as it is.
bool Button::keepsState() const {
    switch (type_) {
        case ButtonType::PushOnPushOff:
        case ButtonType::Toggle:
        case ButtonType::Switch:
        case ButtonType::Radio:
        case ButtonType::OnOff:
            return true;
        case ButtonType::MomentaryPushIn:
        case ButtonType::MomentaryLight:
        case ButtonType::MomentaryChange:
            break;
    }
    return false;
}

bool Button::performClick() {
    // A disabled or hidden button refuses the click and sends nothing.
    if (!isEnabled() || isHidden()) {
        return false;
    }
    if (type_ == ButtonType::Radio) {
        // A radio button never goes off by its own click.
        state_ = ControlState::On;
    } else if (keepsState()) {
        // Off goes on; on goes off, or to mixed first when the button allows it.
        if (state_ == ControlState::Off) {
            state_ = ControlState::On;
        } else if (state_ == ControlState::On && allowsMixed_) {
            // With mixed allowed the cycle is Off, On, Mixed, Off; without it, Off, On, Off.
            state_ = ControlState::Mixed;
        } else {
            state_ = ControlState::Off;
        }
    }
    sendAction();
    return true;
}

}  // namespace platform::ui
