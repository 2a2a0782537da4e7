#pragma once

// Alerts: a message, an informative text, buttons in the order they were added (the first
// answers kAlertFirstButtonReturn, the next one more...), an optional suppression box and an
// optional accessory view. Run modally, or begun as a sheet on a window.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/prompt.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace platform::ui {

enum class AlertStyle { Warning, Informational, Critical };

class Alert : public Prompt {
  public:
    Alert();
    ~Alert() override;

    const std::string& messageText() const { return messageText_; }
    void setMessageText(std::string text) { messageText_ = std::move(text); }
    const std::string& informativeText() const { return informativeText_; }
    void setInformativeText(std::string text) { informativeText_ = std::move(text); }
    AlertStyle alertStyle() const { return style_; }
    void setAlertStyle(AlertStyle style) { style_ = style; }

    // Adds a button after the others. The first becomes the default (Return); one titled
    // "Cancel" answers Escape.
    Button& addButton(std::string title);
    const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }

    bool showsSuppressionButton() const { return showsSuppression_; }
    void setShowsSuppressionButton(bool shows) { showsSuppression_ = shows; }
    // The checkbox below the texts; its title may be changed, its state read after the run.
    Button& suppressionButton() { return *suppression_; }
    const Button& suppressionButton() const { return *suppression_; }

    const std::shared_ptr<View>& accessoryView() const { return accessory_; }
    void setAccessoryView(std::shared_ptr<View> view) { accessory_ = std::move(view); }

    // The alert's own window (its initial first responder, for instance).
    Window& window() { return window_; }

    // Shows the alert and returns the answer: the pressed button's return value.
    ModalResponse runModal() { return runPrompt(Presentation::Modal); }
    // Attaches the alert to the window and returns; the completion runs from the main run loop
    // with the answer. The alert must be owned by a shared_ptr.
    void beginSheetModalForWindow(Window& window, std::function<void(ModalResponse)> completion);

    // A person presses the button (0 for the first). Refused (false) for a missing or disabled
    // button or when the alert is not showing.
    bool pressButton(std::size_t index);
    bool pressButton(std::string_view title);
    // The Escape button, when one is titled "Cancel".
    Button* escapeButton() const;

    Kind promptKind() const override { return Kind::Alert; }
    std::string describe() const override;
    void dismiss() override;

  protected:
    void askAgent(UserAgent& agent) override;
    void willShow() override;

  private:
    std::string messageText_;
    std::string informativeText_;
    AlertStyle style_ = AlertStyle::Warning;
    std::vector<std::shared_ptr<Button>> buttons_;
    bool showsSuppression_ = false;
    std::shared_ptr<Button> suppression_;
    std::shared_ptr<View> accessory_;
    Window window_;
};

}  // namespace platform::ui
