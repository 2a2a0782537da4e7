#pragma once

// Text fields: editable entry fields and non-editable labels.

#include <memory>
#include <string>
#include <utility>

#include "platform/ui/color.h"
#include "platform/ui/control.h"

namespace platform::ui {

class TextField;

class TextFieldDelegate {
  public:
    virtual ~TextFieldDelegate() = default;
    // Asked when the person ends editing; false keeps the field in editing.
    virtual bool controlTextShouldEndEditing(TextField& field) {
        (void)field;
        return true;
    }
    virtual void controlTextDidEndEditing(TextField& field) { (void)field; }
};

class TextField : public Control {
  public:
    // An editable, bezeled field, as a field made with a frame is.
    explicit TextField(Rect frame = {});
    // A label: not editable, not selectable, no bezel, no background.
    static std::shared_ptr<TextField> label(std::string text, Rect frame = {});

    bool isEditable() const { return editable_; }
    void setEditable(bool editable) { editable_ = editable; }
    bool isSelectable() const { return selectable_ || editable_; }
    void setSelectable(bool selectable) { selectable_ = selectable; }
    bool isBezeled() const { return bezeled_; }
    void setBezeled(bool bezeled) { bezeled_ = bezeled; }
    bool isBordered() const { return bordered_; }
    void setBordered(bool bordered) { bordered_ = bordered; }
    bool drawsBackground() const { return drawsBackground_; }
    void setDrawsBackground(bool draws) { drawsBackground_ = draws; }
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string text) { placeholder_ = std::move(text); }
    const Color& textColor() const { return textColor_; }
    void setTextColor(Color color) { textColor_ = std::move(color); }

    TextFieldDelegate* delegate() const { return delegate_; }
    void setDelegate(TextFieldDelegate* delegate) { delegate_ = delegate; }

    // The size the text needs inside bounds (the cell's measure; bounds limit the width).
    Size cellSizeForBounds(Rect bounds) const;
    void sizeToFit();

    // A person replaces the text and ends editing (Return or leaving the field). Refused for a
    // field that is not editable or disabled. The delegate decides whether editing ends; when
    // it does, the action is sent. Returns whether editing ended with the new text.
    bool typeText(std::string text);

  private:
    bool editable_ = true;
    bool selectable_ = true;
    bool bezeled_ = true;
    bool bordered_ = false;
    bool drawsBackground_ = true;
    std::string placeholder_;
    Color textColor_ = Color::named("controlTextColor");
    TextFieldDelegate* delegate_ = nullptr;
};

}  // namespace platform::ui
