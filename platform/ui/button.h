#pragma once

// Buttons: push buttons, on/off buttons, checkboxes (switches) and radio buttons.

#include <optional>
#include <string>
#include <utility>

#include "platform/ui/control.h"
#include "platform/ui/image.h"

namespace platform::ui {

enum class ButtonType {
    MomentaryPushIn,  // an ordinary push button
    MomentaryLight,
    MomentaryChange,
    PushOnPushOff,  // stays pressed until clicked again
    Toggle,
    Switch,  // a checkbox
    Radio,
    OnOff,
};

enum class BezelStyle {
    Rounded,
    RegularSquare,
    ShadowlessSquare,
    SmallSquare,
    Recessed,
    Inline,
    TexturedRounded,
    RoundRect,
    HelpButton,
    Disclosure,
    Circular
};

enum class ControlState : int { Mixed = -1, Off = 0, On = 1 };

class Button : public Control {
  public:
    explicit Button(Rect frame = {}, std::string title = "Button");
    // A checkbox with a title, off.
    static std::shared_ptr<Button> checkbox(std::string title, Rect frame = {});

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }

    ButtonType buttonType() const { return type_; }
    void setButtonType(ButtonType type) { type_ = type; }
    BezelStyle bezelStyle() const { return bezel_; }
    void setBezelStyle(BezelStyle style) { bezel_ = style; }
    bool isBordered() const { return bordered_; }
    void setBordered(bool bordered) { bordered_ = bordered; }

    ControlState state() const { return state_; }
    void setState(ControlState state) { state_ = state; }
    bool isOn() const { return state_ == ControlState::On; }
    bool allowsMixedState() const { return allowsMixed_; }
    void setAllowsMixedState(bool allows) { allowsMixed_ = allows; }

    // "\r" for the default button, "\x1b" for the one Escape presses.
    const std::string& keyEquivalent() const { return keyEquivalent_; }
    void setKeyEquivalent(std::string key) { keyEquivalent_ = std::move(key); }

    const std::optional<Image>& image() const { return image_; }
    void setImage(std::optional<Image> image) { image_ = std::move(image); }

    // Whether a click changes the state (on/off buttons, toggles, checkboxes, radio buttons).
    bool keepsState() const;

    // A person's click: nothing when disabled; else the state changes as the type says, then
    // the action is sent. Returns whether the button reacted.
    bool performClick();

    std::string stringValue() const override { return title_; }
    void setStringValue(std::string value) override { title_ = std::move(value); }

  private:
    std::string title_;
    ButtonType type_ = ButtonType::MomentaryPushIn;
    BezelStyle bezel_ = BezelStyle::Rounded;
    bool bordered_ = true;
    ControlState state_ = ControlState::Off;
    bool allowsMixed_ = false;
    std::string keyEquivalent_;
    std::optional<Image> image_;
};

}  // namespace platform::ui
