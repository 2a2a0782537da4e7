#pragma once

// Controls: views a person uses, with an enabled state, a font and target-action.

#include <string>
#include <utility>

#include "platform/ui/object.h"
#include "platform/ui/text_style.h"
#include "platform/ui/view.h"

namespace platform::ui {

class Control : public View {
  public:
    using View::View;

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    const Font& font() const { return font_; }
    void setFont(Font font) { font_ = std::move(font); }
    TextAlignment alignment() const { return alignment_; }
    void setAlignment(TextAlignment alignment) { alignment_ = alignment; }
    ControlSize controlSize() const { return controlSize_; }
    void setControlSize(ControlSize size) { controlSize_ = size; }

    ActionTarget* target() const { return binding_.target(); }
    void setTarget(ActionTarget* target) { binding_.setTarget(target); }
    const std::string& action() const { return binding_.action(); }
    void setAction(std::string action) { binding_.setAction(std::move(action)); }
    // A handler run in place of target and action.
    void setHandler(ActionHandler handler) { binding_.setHandler(std::move(handler)); }

    // Sends the action as a use of the control does; false when nothing answered it.
    bool sendAction() { return binding_.send(*this); }

    virtual std::string stringValue() const { return stringValue_; }
    virtual void setStringValue(std::string value) { stringValue_ = std::move(value); }

  private:
    bool enabled_ = true;
    Font font_;
    TextAlignment alignment_ = TextAlignment::Natural;
    ControlSize controlSize_ = ControlSize::Regular;
    ActionBinding binding_;
    std::string stringValue_;
};

}  // namespace platform::ui
