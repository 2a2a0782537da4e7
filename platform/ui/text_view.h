/*
 * Holds a view's text with flags for editing, selection, background and resizing, plus its font,
 * alignment and colour; every setter only stores its value.
 */
#pragma once

// A text view: a region of (possibly several lines of) text.

#include <string>
#include <utility>

#include "platform/ui/color.h"
#include "platform/ui/text_style.h"
#include "platform/ui/view.h"

namespace platform::ui {

// Inherits View's constructors, so a text view is made from a frame like any other view.
class TextView : public View {
  public:
    using View::View;

    const std::string& string() const { return text_; }
    void setString(std::string text) { text_ = std::move(text); }

    bool isEditable() const { return editable_; }
    void setEditable(bool editable) { editable_ = editable; }
    // Unlike TextField::isSelectable, this returns the stored flag alone, so an editable view with
    // selection turned off reports false.
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool selectable) { selectable_ = selectable; }
    bool drawsBackground() const { return drawsBackground_; }
    void setDrawsBackground(bool draws) { drawsBackground_ = draws; }
    bool isHorizontallyResizable() const { return horizontallyResizable_; }
    void setHorizontallyResizable(bool resizable) { horizontallyResizable_ = resizable; }
    bool isVerticallyResizable() const { return verticallyResizable_; }
    void setVerticallyResizable(bool resizable) { verticallyResizable_ = resizable; }

    const Font& font() const { return font_; }
    void setFont(Font font) { font_ = std::move(font); }
    TextAlignment alignment() const { return alignment_; }
    void setAlignment(TextAlignment alignment) { alignment_ = alignment; }
    const Color& textColor() const { return textColor_; }
    void setTextColor(Color color) { textColor_ = std::move(color); }

  private:
    std::string text_;
    bool editable_ = true;
    bool selectable_ = true;
    bool drawsBackground_ = true;
    // Defaults: the view is resizable vertically but not horizontally.
    bool horizontallyResizable_ = false;
    bool verticallyResizable_ = true;
    // A default Font, which is the system font at 13 points.
    Font font_;
    TextAlignment alignment_ = TextAlignment::Natural;
    Color textColor_ = Color::named("textColor");
};

}  // namespace platform::ui
